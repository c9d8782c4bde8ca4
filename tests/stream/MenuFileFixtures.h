#pragma once
// Byte-exact menu files and project files, written out field by field. Each literal is a run of
// adjacent string literals; a quoted text stands for its bytes and the escaped byte before it is
// its length (or the value tag). Offsets in the comments are decimal.
#include <string>
#include <string_view>

using namespace std::string_view_literals;

class MenuFileFixtures {
public:
    // A popup menu without items: signature, root header, no properties, no children.
    static constexpr std::string_view EmptyMenu =
        "TPF0"                       //  0 signature
        "\x0A" "TPopupMenu" "\x00"   //  4 class name, empty component name
        "\x00"                       // 16 end of the root's properties
        "\x00"sv;                    // 17 end of the root's children

    // The same with the alignment paCenter: the property stands between the name and the first 0.
    static constexpr std::string_view EmptyCenteredMenu =
        "TPF0"
        "\x0A" "TPopupMenu" "\x00"
        "\x09" "Alignment" "\x07" "\x08" "paCenter"   // 16 identifier
        "\x00"
        "\x00"sv;

    // Alignment paCenter; "Add" (the default item); "Edit" holding the radio items "Left" (checked)
    // and "Right", both in group 1; a separator; "Exit" (disabled).
    static constexpr std::string_view ExampleMenu =
        "TPF0"                                         //   0 signature
        "\x0A" "TPopupMenu" "\x00"                     //   4 root header: class, empty name
        "\x09" "Alignment" "\x07" "\x08" "paCenter"    //  16 Alignment: identifier
        "\x00"                                         //  36 end of the root's properties
        "\x09" "TMenuItem" "\x00"                      //  37 item header ("Add")
        "\x07" "Caption" "\x06" "\x03" "Add"           //  48 Caption: string
        "\x07" "Default" "\x09"                        //  61 Default: true
        "\x00" "\x00"                                  //  70 end of properties; no sub-items
        "\x09" "TMenuItem" "\x00"                      //  72 item header ("Edit")
        "\x07" "Caption" "\x06" "\x04" "Edit"          //  83 Caption
        "\x00"                                         //  97 end of properties; sub-items follow
        "\x09" "TMenuItem" "\x00"                      //  98 sub-item header ("Left")
        "\x07" "Caption" "\x06" "\x04" "Left"          // 109 Caption
        "\x07" "Checked" "\x09"                        // 123 Checked: true
        "\x0A" "GroupIndex" "\x02" "\x01"              // 132 GroupIndex: 8-bit integer 1
        "\x09" "RadioItem" "\x09"                      // 145 RadioItem: true
        "\x00" "\x00"                                  // 156 end of properties; no sub-items
        "\x09" "TMenuItem" "\x00"                      // 158 sub-item header ("Right")
        "\x07" "Caption" "\x06" "\x05" "Right"         // 169 Caption
        "\x0A" "GroupIndex" "\x02" "\x01"              // 184 GroupIndex: 1
        "\x09" "RadioItem" "\x09"                      // 197 RadioItem: true
        "\x00" "\x00"                                  // 208 end of properties; no sub-items
        "\x00"                                         // 210 end of the sub-items of "Edit"
        "\x09" "TMenuItem" "\x00"                      // 211 item header (separator)
        "\x07" "Caption" "\x06" "\x01" "-"             // 222 Caption
        "\x00" "\x00"                                  // 233 end of properties; no sub-items
        "\x09" "TMenuItem" "\x00"                      // 235 item header ("Exit")
        "\x07" "Caption" "\x06" "\x04" "Exit"          // 246 Caption
        "\x07" "Enabled" "\x08"                        // 260 Enabled: false
        "\x00" "\x00"                                  // 269 end of properties; no sub-items
        "\x00"sv;                                      // 271 end of the root's children

    // The pixel of the 1 x 1 bitmap below: red, stored blue-green-red.
    static constexpr unsigned OnePixelColor = 0xFF0000u;

    // The value of "Bitmap.Data" for a 1 x 1, 24-bit bitmap: image size N, then the BMP file image.
    static constexpr std::string_view OnePixelBitmapData =
        "\x3A\x00\x00\x00"            //  0 image size N = 58
        "BM"                          //  4 file header: type
        "\x3A\x00\x00\x00"            //    file size 58
        "\x00\x00" "\x00\x00"         //    reserved
        "\x36\x00\x00\x00"            //    pixel data at 54
        "\x28\x00\x00\x00"            // 18 information header: size 40
        "\x01\x00\x00\x00"            //    width 1
        "\x01\x00\x00\x00"            //    height 1 (bottom-up)
        "\x01\x00"                    //    1 plane
        "\x18\x00"                    //    24 bits per pixel
        "\x00\x00\x00\x00"            //    no compression
        "\x04\x00\x00\x00"            //    image size 4
        "\x00\x00\x00\x00"            //    horizontal resolution
        "\x00\x00\x00\x00"            //    vertical resolution
        "\x00\x00\x00\x00"            //    colours used
        "\x00\x00\x00\x00"            //    important colours
        "\x00\x00\xFF" "\x00"sv;      // 58 the pixel (blue, green, red), padded to 4 bytes

    // ExampleMenu with that bitmap on "Add": the binary property stands before Caption.
    static constexpr std::string_view ExampleMenuWithBitmap =
        "TPF0"
        "\x0A" "TPopupMenu" "\x00"
        "\x09" "Alignment" "\x07" "\x08" "paCenter"
        "\x00"
        "\x09" "TMenuItem" "\x00"                      //  37 item header ("Add")
        "\x0B" "Bitmap.Data" "\x0A" "\x3E\x00\x00\x00" //  48 Bitmap.Data: binary of 62 bytes
        "\x3A\x00\x00\x00"                             //  65 image size N = 58
        "BM" "\x3A\x00\x00\x00" "\x00\x00\x00\x00" "\x36\x00\x00\x00"
        "\x28\x00\x00\x00" "\x01\x00\x00\x00" "\x01\x00\x00\x00" "\x01\x00" "\x18\x00"
        "\x00\x00\x00\x00" "\x04\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" "\x00\x00\x00\x00"
        "\x00\x00\xFF" "\x00"                          // 123 the pixel row
        "\x07" "Caption" "\x06" "\x03" "Add"           // 127 Caption
        "\x07" "Default" "\x09"
        "\x00" "\x00"
        "\x09" "TMenuItem" "\x00"
        "\x07" "Caption" "\x06" "\x04" "Edit"
        "\x00"
        "\x09" "TMenuItem" "\x00"
        "\x07" "Caption" "\x06" "\x04" "Left"
        "\x07" "Checked" "\x09"
        "\x0A" "GroupIndex" "\x02" "\x01"
        "\x09" "RadioItem" "\x09"
        "\x00" "\x00"
        "\x09" "TMenuItem" "\x00"
        "\x07" "Caption" "\x06" "\x05" "Right"
        "\x0A" "GroupIndex" "\x02" "\x01"
        "\x09" "RadioItem" "\x09"
        "\x00" "\x00"
        "\x00"
        "\x09" "TMenuItem" "\x00"
        "\x07" "Caption" "\x06" "\x01" "-"
        "\x00" "\x00"
        "\x09" "TMenuItem" "\x00"
        "\x07" "Caption" "\x06" "\x04" "Exit"
        "\x07" "Enabled" "\x08"
        "\x00" "\x00"
        "\x00"sv;

    // The node data of the outline "Menu..." holding "Add", "Edit" (with "Left" and "Right"), "-"
    // and "Exit". Each entry: record size, image, selected-image, state and overlay index, data,
    // child count, text length, text.
    static constexpr std::string_view ExampleNodeData =
        "\x01\x00\x00\x00"                                              //   0 top-level count 1
        "\x20\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        //   4 "Menu...": size 32, 0, 0
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"        //     -1, -1, data 0
        "\x04\x00\x00\x00" "\x07" "Menu..."                             //     4 children
        "\x1C\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        //  40 "Add": size 28
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" "\x03" "Add"
        "\x1D\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        //  72 "Edit": size 29
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
        "\x02\x00\x00\x00" "\x04" "Edit"                                //     2 children
        "\x1D\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        // 105 "Left": size 29
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" "\x04" "Left"
        "\x1E\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        // 138 "Right": size 30
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" "\x05" "Right"
        "\x1A\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        // 172 "-": size 26
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" "\x01" "-"
        "\x1D\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"        // 202 "Exit": size 29
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00\x00\x00"
        "\x00\x00\x00\x00" "\x04" "Exit"sv;                             // 235 end

    // The node data of a bare outline: the root "Menu..." without children.
    static constexpr std::string_view BareOutlineNodeData =
        "\x01\x00\x00\x00"                                              //  0 top-level count 1
        "\x20\x00\x00\x00"                                              //  4 record size 32
        "\x00\x00\x00\x00" "\x00\x00\x00\x00"                           //  8 image 0, selected 0
        "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF"                           // 16 state -1, overlay -1
        "\x00\x00\x00\x00"                                              // 24 data 0
        "\x00\x00\x00\x00"                                              // 28 no children
        "\x07" "Menu..."sv;                                             // 32 text

    // The project file of the outline above, with the tree view as the main window lays it out.
    // Part before the node data and part after it, so that tests can put other node data between.
    static constexpr std::string_view ExampleProjectHead =
        "TPF0"                                                  //   0 signature
        "\x09" "TTreeView" "\x09" "TreeView1"                   //   4 class name, component name
        "\x04" "Left" "\x02" "\x08"                             //  24 Left: 8
        "\x03" "Top" "\x02" "\x28"                              //  31 Top: 40
        "\x05" "Width" "\x03" "\xA1\x00"                        //  37 Width: 16-bit 161
        "\x06" "Height" "\x03" "\x29\x01"                       //  46 Height: 297
        "\x08" "DragMode" "\x07" "\x0B" "dmAutomatic"           //  56 DragMode: identifier
        "\x0C" "Font.Charset" "\x07" "\x0F" "RUSSIAN_CHARSET"   //  78 Font.Charset
        "\x0A" "Font.Color" "\x07" "\x0C" "clWindowText"        // 108 Font.Color
        "\x0B" "Font.Height" "\x02" "\xF5"                      // 133 Font.Height: -11
        "\x09" "Font.Name" "\x06" "\x0D" "MS Sans Serif"        // 147 Font.Name: string
        "\x0A" "Font.Style" "\x0B" "\x00"                       // 172 Font.Style: empty set
        "\x0D" "HideSelection" "\x08"                           // 185 HideSelection: false
        "\x06" "Indent" "\x02" "\x13"sv;                        // 200 Indent: 19

    static constexpr std::string_view ExampleProjectTail =
        "\x0A" "ParentFont" "\x08"                              // 460 ParentFont: false
        "\x09" "PopupMenu" "\x07" "\x10" "MainForm.LV_Menu"     // 472 PopupMenu: identifier
        "\x08" "ReadOnly" "\x09"                                // 500 ReadOnly: true
        "\x08" "TabOrder" "\x02" "\x00"                         // 510 TabOrder: 0
        "\x00"                                                  // 521 end of properties
        "\x00"sv;                                               // 522 end of children

    // The property entry "Items.Data" holding 235 bytes of node data (file offset 209).
    static constexpr std::string_view ExampleItemsDataHeader =
        "\x0A" "Items.Data" "\x0A" "\xEB\x00\x00\x00"sv;

    // The whole 523-byte project file.
    static std::string ExampleProject()
    {
        std::string file(ExampleProjectHead);
        file += ExampleItemsDataHeader;
        file += ExampleNodeData;
        file += ExampleProjectTail;
        return file;
    }
};
static_assert(MenuFileFixtures::ExampleMenu.size() == 272);
static_assert(MenuFileFixtures::OnePixelBitmapData.size() == 62);
static_assert(MenuFileFixtures::ExampleMenuWithBitmap.size() == 272 + 12 + 1 + 4 + 62);
static_assert(MenuFileFixtures::ExampleNodeData.size() == 235);
static_assert(MenuFileFixtures::BareOutlineNodeData.size() == 40);
static_assert(MenuFileFixtures::ExampleProjectHead.size() == 209);
static_assert(MenuFileFixtures::ExampleProjectTail.size() == 63);
static_assert(MenuFileFixtures::ExampleItemsDataHeader.size() == 16);
