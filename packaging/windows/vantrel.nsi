; Vantrel's installer for Windows: a per-user install, without administrator rights, of the
; designer, the tool, the guide and the licence texts, with a Start menu entry, the .mp and .pum
; file types and an entry in the system's list of programs. packaging/windows/make_packages.sh
; compiles it; it defines
;   VERSION      the version, as "0.1"
;   VERSION4     the same in four numbers, as "0.1.0.0", for the version resource
;   STAGE        the folder whose files the installer carries (the zip's Vantrel folder)
;   LISTS        the folder of the generated install_files.nsh and uninstall_files.nsh, which
;                name each of those files, so that the uninstaller removes exactly them
;   ICONS        share/windows, for the installer's own icon
;   OUTFILE      the installer to write
;
; The uninstaller removes what the installer added and only that: the files by name and then the
; folders only if they are empty (users may keep their designs in the installation folder), the
; file types only while they are still Vantrel's.

Unicode true
; The programs are 64-bit only; a 64-bit installer writes the registry's native view.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "Vantrel"
!define PUBLISHER "Vantrel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
!define CLASSES "Software\Classes"
!define PROJECT_CLASS "Vantrel.Project"
!define MENU_CLASS "Vantrel.Menu"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vantrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

!define MUI_ICON "${ICONS}/vantrel.ico"
!define MUI_UNICON "${ICONS}/vantrel.ico"
!define MUI_ABORTWARNING
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Vantrel is free software under the MIT License. The licences of the libraries it contains are installed with it, in THIRD-PARTY-NOTICES.txt."
!define MUI_FINISHPAGE_RUN "$INSTDIR\vantrel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Vantrel"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\guide\guide.md"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the guide"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A file type: the extension names the ProgID, which has a description, an icon (an icon
; resource of vantrel.exe, by index: 0 the application, 1 a project, 2 a menu) and the command
; that opens a file. The extension's previous ProgID, if another program's, is kept in the
; uninstall key so that the uninstaller can give the extension back to it.
!macro RegisterType EXT CLASS DESCRIPTION ICON_INDEX
  ReadRegStr $0 HKCU "${CLASSES}\${EXT}" ""
  ${If} $0 != ""
  ${AndIf} $0 != "${CLASS}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Previous ${EXT}" $0
  ${EndIf}
  WriteRegStr HKCU "${CLASSES}\${EXT}" "" "${CLASS}"
  WriteRegNone HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${CLASS}"
  WriteRegStr HKCU "${CLASSES}\${CLASS}" "" "${DESCRIPTION}"
  WriteRegStr HKCU "${CLASSES}\${CLASS}\DefaultIcon" "" '"$INSTDIR\vantrel.exe",${ICON_INDEX}'
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell\open\command" "" '"$INSTDIR\vantrel.exe" "%1"'
!macroend

; Undoes RegisterType: the extension's default value only while it still names Vantrel's ProgID
; (another program may have taken the extension since), then the keys only if they are empty.
!macro UnregisterType EXT CLASS
  ReadRegStr $0 HKCU "${CLASSES}\${EXT}" ""
  ${If} $0 == "${CLASS}"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "Previous ${EXT}"
    ${If} $1 != ""
      WriteRegStr HKCU "${CLASSES}\${EXT}" "" $1
    ${Else}
      DeleteRegValue HKCU "${CLASSES}\${EXT}" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${CLASS}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}"
  DeleteRegKey HKCU "${CLASSES}\${CLASS}"
!macroend

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Vantrel" SecMain
  SectionIn RO
  !include "${LISTS}/install_files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\vantrel.exe" "" "$INSTDIR\vantrel.exe" 0 \
    SW_SHOWNORMAL "" "Design popup menus"

  !insertmacro RegisterType ".mp" "${PROJECT_CLASS}" "Vantrel project" 1
  !insertmacro RegisterType ".pum" "${MENU_CLASS}" "Vantrel popup menu" 2

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\vantrel.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; SHCNE_ASSOCCHANGED: Explorer shows the new icons without a restart.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  !include "${LISTS}/uninstall_files.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  ; Without /r: a folder that holds anything else, such as the user's designs, stays.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Vantrel.lnk"

  !insertmacro UnregisterType ".mp" "${PROJECT_CLASS}"
  !insertmacro UnregisterType ".pum" "${MENU_CLASS}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
