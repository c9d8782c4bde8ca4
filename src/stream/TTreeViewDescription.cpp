/*
 * Builds and registers the stream description of the tree view and of its three embedded objects:
 * font, nodes and size constraints. Each description is a table of getter and setter lambdas that
 * the reader and writer walk in the order the properties are added. Properties the model's
 * TTreeView stores go straight to it. The rest are kept in TExtraValues, keyed by the view and a
 * name, so a file's values survive a read followed by a write. Description builds the table on its
 * first call, which the namespace-scope Registered forces at program start. Build registers the
 * embedded descriptions before the tree view's own.
 */
#include "stream/TTreeViewDescription.h"

#include "base/EConvertError.h"
#include "model/TTreeView.h"
#include "stream/TClassDescriptions.h"
#include "stream/TExtraValues.h"
#include "stream/TMemoryStream.h"
#include "stream/TNodeData.h"
#include "stream/TReader.h"
#include "stream/TStandardDescriptions.h"
#include "stream/TWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every tree-view lambda below receives its instance as TPersistent. This cast assumes the
// description is only ever applied to a TTreeView.
TTreeView* View(TPersistent* p) { return static_cast<TTreeView*>(p); }

// The embedded objects of a tree view as the stream sees them. Each stands for a part of one
// tree view and is kept beside it for its lifetime.
class FontValue : public TPersistent {
public:
    explicit FontValue(TTreeView* view) : View(view) {}
    std::string ClassName() const override { return "TFont"; }
    // The tree view this object stands for. The font description's lambdas reach the real font
    // only through this pointer.
    TTreeView* View;
};

// Stands for the view's Items. Its description publishes nothing and carries the nodes as the
// binary Data value, through View->Items().
class NodesValue : public TPersistent {
public:
    explicit NodesValue(TTreeView* view) : View(view) {}
    std::string ClassName() const override { return "TTreeNodes"; }
    TTreeView* View;
};

// Stands for Constraints but holds no values itself. Its four limits are kept beside View under
// the keys Constraints.MaxHeight and so on.
class ConstraintsValue : public TPersistent {
public:
    explicit ConstraintsValue(TTreeView* view) : View(view) {}
    std::string ClassName() const override { return "TSizeConstraints"; }
    TTreeView* View;
};

// Returns the object kept beside the view under name, handing TExtraValues a factory that binds a
// new T to this view. The getters of Font, Items and Constraints all go through here.
template <class T> TPersistent* Embedded(TTreeView* view, const char* name)
{
    return TExtraValues::Object(view, name, [view] { return std::make_unique<T>(view); });
}

// Assigning an embedded object copies the other tree view's part; nil cannot be assigned.
template <class T> T* SourceOf(TPersistent* value, const char* className)
{
    if (!value)
        throw EConvertError(std::string("Cannot assign nil to a ") + className);
    // dynamic_cast rejects a different embedded class, e.g. a FontValue given where a NodesValue
    // is needed. That case throws with both class names.
    auto* source = dynamic_cast<T*>(value);
    if (!source)
        throw EConvertError("Cannot assign a " + value->ClassName() + " to a " + className);
    return source;
}

// Ratio of Font.Height to Font.Size: the designer's fonts are measured at 96 pixels per inch.
constexpr int PixelsPerInch = 96;
constexpr int PointsPerInch = 72;

// a * b / c rounded half away from zero.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    // The product is formed in 64 bits so a * b cannot overflow before the division. Adding or
    // subtracting half of c before the truncating division rounds half away from zero: MulDiv(3,
    // 1, 2) = (3 + 1) / 2 = 2, and MulDiv(-3, 1, 2) = (-3 - 1) / 2 = -2.
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t half = c / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Only the setters come here. Once a file sets any font value the view holds a font of its own, so
// ParentFont is cleared, and the Font object's stored test then lets it be written.
TFont& FontOf(TPersistent* p)
{
    TTreeView* view = static_cast<FontValue*>(p)->View;
    view->SetParentFont(false); // only ever called to read or change the font
    return view->Font();
}

// Getters use this path, which leaves ParentFont untouched, so writing a stream never detaches the
// view from its parent's font.
const TFont& FontOfConst(TPersistent* p) { return static_cast<FontValue*>(p)->View->Font(); }

const TClassDescription* FontDescription()
{
    // A function-local static, so the description is built and registered on the first call only;
    // later calls return the same pointer.
    static const TClassDescription* description = [] {
        TClassDescription d("TFont", TStandardDescriptions::Persistent());
        // The setter narrows Charset to a byte, so a value above 255 keeps only its low eight
        // bits.
        d.AddInteger(
            "Charset", 1, false, TPropertyInfo::NoDefault, [](TPersistent* p) { return std::int32_t(FontOfConst(p).Charset()); },
            [](TPersistent* p, std::int32_t v) { FontOf(p).SetCharset(static_cast<std::uint8_t>(v)); }, "TFontCharset");
        d.AddInteger(
            "Color", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return FontOfConst(p).Color(); },
            [](TPersistent* p, std::int32_t v) { FontOf(p).SetColor(v); }, "TColor");
        d.AddInteger(
            "Height", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return FontOfConst(p).Height(); },
            [](TPersistent* p, std::int32_t v) { FontOf(p).SetHeight(v); });
        d.AddString(
            "Name", [](TPersistent* p) { return FontOfConst(p).Name(); },
            [](TPersistent* p, const std::string& v) { FontOf(p).SetName(v); });
        d.AddEnumeration(
            "Pitch", {"fpDefault", "fpVariable", "fpFixed"}, fpDefault,
            [](TPersistent* p) { return std::int32_t(FontOfConst(p).Pitch()); },
            [](TPersistent* p, std::int32_t v) { FontOf(p).SetPitch(static_cast<TFontPitch>(v)); });
        // The size in points restates the height in pixels: never stored, but read.
        TPropertyInfo& size = d.AddInteger(
            "Size", 4, true, TPropertyInfo::NoDefault,
            [](TPersistent* p) { return -MulDiv(FontOfConst(p).Height(), PointsPerInch, PixelsPerInch); },
            [](TPersistent* p, std::int32_t v) { FontOf(p).SetHeight(-MulDiv(v, PixelsPerInch, PointsPerInch)); });
        // Size is derived from Height in both directions. Height -13 reads as -MulDiv(-13, 72, 96)
        // = -((-936 - 48) / 96) = 10. Setting Size 10 stores Height -MulDiv(10, 96, 72) = -((960 +
        // 36) / 72) = -13. Marking Size Never keeps the writer from emitting the same value twice.
        size.Stored = TPropertyInfo::TStoredRule::Never;
        // The mask passes only the low four bits, one per listed style, to the font. Higher bits
        // in a read set are dropped.
        d.AddSet(
            "Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, TPropertyInfo::NoDefault,
            [](TPersistent* p) { return std::int32_t(FontOfConst(p).Style()); },
            [](TPersistent* p, std::int32_t v) { FontOf(p).SetStyle(static_cast<TFont::TFontStyles>(v & 0x0F)); });
        return TClassDescriptions::Register(std::move(d));
    }();
    return description;
}

const TClassDescription* NodesDescription()
{
    static const TClassDescription* description = [] {
        TClassDescription d("TTreeNodes", TStandardDescriptions::Persistent());
        // The whole node tree travels as one binary Data value, written only while Items holds at
        // least one node. Reading hands the value's bytes and its stream offset to
        // TNodeData::Read.
        d.DefineProperties = [](TPersistent* p, TFiler& filer) {
            // The lambdas capture nodes by reference. The writer calls its proc before
            // DefineBinaryProperty returns, while this reference is still valid.
            TTreeNodes& nodes = static_cast<NodesValue*>(p)->View->Items();
            filer.DefineBinaryProperty(
                "Data",
                [&nodes](TFiler::TBinaryValue& value) {
                    TNodeData::Read(value.Bytes, nodes, static_cast<std::uint64_t>(value.Offset));
                },
                [&nodes](TStream& stream) { TNodeData::Write(nodes, stream); }, nodes.Count() > 0);
        };
        return TClassDescriptions::Register(std::move(d));
    }();
    return description;
}

const TClassDescription* ConstraintsDescription()
{
    static const TClassDescription* description = [] {
        TClassDescription d("TSizeConstraints", TStandardDescriptions::Persistent());
        // Each limit becomes an integer property with default 0, kept under the key
        // Constraints.<name>. The key is captured by value because each loop pass builds a new
        // string.
        for (const char* name : {"MaxHeight", "MaxWidth", "MinHeight", "MinWidth"}) {
            const std::string key = std::string("Constraints.") + name;
            d.AddInteger(
                name, 4, true, 0,
                [key](TPersistent* p) { return TExtraValues::Ord(static_cast<ConstraintsValue*>(p)->View, key, 0); },
                [key](TPersistent* p, std::int32_t v) {
                    TExtraValues::SetOrd(static_cast<ConstraintsValue*>(p)->View, key, v);
                });
        }
        return TClassDescriptions::Register(std::move(d));
    }();
    return description;
}

// A published setting that the model's tree view does not keep: kept beside it. afterSet, when
// given, runs after the value is set (a colour of its own detaches the view from its parent's).
void AddKeptOrd(TClassDescription& d, TTypeKind kind, const std::string& name, std::int32_t defaultValue,
                std::vector<std::string> names = {}, void (*afterSet)(TTreeView*) = nullptr)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = kind;
    info.Names = std::move(names);
    info.Default = defaultValue;
    // A property without a default reads 0 until set; for example, BiDiMode reads bdLeftToRight.
    // The property name doubles as its TExtraValues key.
    const std::int32_t initial = defaultValue == TPropertyInfo::NoDefault ? 0 : defaultValue;
    info.GetOrd = [name, initial](TPersistent* p) { return TExtraValues::Ord(View(p), name, initial); };
    // afterSet runs only after the new value has been kept, so it sees the view with that value
    // already in place.
    info.SetOrd = [name, afterSet](TPersistent* p, std::int32_t v) {
        TExtraValues::SetOrd(View(p), name, v);
        if (afterSet)
            afterSet(View(p));
    };
    d.AddProperty(std::move(info));
}

void AddKeptBoolean(TClassDescription& d, const std::string& name, bool defaultValue,
                    void (*afterSet)(TTreeView*) = nullptr)
{
    // A kept Boolean is an enumeration named False and True, with default 1 or 0.
    AddKeptOrd(d, TTypeKind::tkEnumeration, name, defaultValue ? 1 : 0, {"False", "True"}, afterSet);
}

TPropertyInfo& LastProperty(TClassDescription& d, const std::string& name)
{
    // Looks up a property already added by name, so a caller can adjust its Width, TypeName,
    // Default or stored rule after the add helpers. The name must exist, since the result is
    // dereferenced without a check.
    return const_cast<TPropertyInfo&>(*d.FindProperty(name));
}

// Stored only while the matching Parent* setting is False.
void StoredUnlessParent(TClassDescription& d, const std::string& name, const std::string& parentName, bool parentDefault)
{
    TPropertyInfo& info = LastProperty(d, name);
    info.Stored = TPropertyInfo::TStoredRule::Test;
    // The parent flag reads parentDefault when never set. So Ctl3D is not written while
    // ParentCtl3D reads 1, and is written once Ctl3D's own setter has kept 0 under ParentCtl3D.
    info.StoredTest = [parentName, parentDefault](TPersistent* p) {
        return TExtraValues::Ord(View(p), parentName, parentDefault ? 1 : 0) == 0;
    };
}

// The anchors that an alignment implies (bits akLeft 0, akTop 1, akRight 2, akBottom 3).
std::int32_t ImpliedAnchors(std::int32_t align)
{
    // For example, alTop (1) yields 1 | 2 | 4 = 7, and alNone yields 1 | 2 = 3.
    constexpr std::int32_t left = 1, top = 2, right = 4, bottom = 8;
    switch (align) {
    case 1: return left | top | right;    // alTop
    case 2: return left | right | bottom; // alBottom
    case 3: return left | top | bottom;   // alLeft
    case 4: return right | top | bottom;  // alRight
    case 5: return left | top | right | bottom; // alClient
    default: return left | top;           // alNone
    }
}

// The designer's handlers of the tree view are connected outside the model, and no root class of
// this system publishes a method, so a file can only clear an event (nil): the handlers stay.
void AddEvent(TClassDescription& d, const char* name)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkMethod;
    // The getter always returns an empty TMethod, so the writer's unassigned check skips every
    // event. The setter ignores whatever the reader hands it.
    info.GetMethod = [](TPersistent*) { return TMethod{}; };
    info.SetMethod = [](TPersistent*, const TMethod&) {};
    d.AddProperty(std::move(info));
}

constexpr std::int32_t clWindow = static_cast<std::int32_t>(0x80000005u);
constexpr std::int32_t crDefault = 0, crDrag = -12;

const TClassDescription* Build()
{
    // The three embedded classes are registered before the tree view's description, which names
    // them as property classes.
    FontDescription();
    NodesDescription();
    ConstraintsDescription();
    // Stored properties are written in the order they are added below, after those of the
    // Component description.
    TClassDescription d("TTreeView", TStandardDescriptions::Component());

    d.AddInteger(
        "Tag", 4, true, 0, [](TPersistent* p) { return View(p)->Tag(); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetTag(v); });
    d.AddInteger(
        "Left", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return View(p)->Left(); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetLeft(v); });
    d.AddInteger(
        "Top", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return View(p)->Top(); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetTop(v); });
    d.AddInteger(
        "Width", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return View(p)->Width(); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetWidth(v); });
    d.AddInteger(
        "Height", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return View(p)->Height(); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetHeight(v); });
    // With TypeName TCursor, the writer can turn a cursor value known to TIdentMaps into its
    // identifier. Width 2 marks a 16-bit value, and crDefault is never written.
    AddKeptOrd(d, TTypeKind::tkInteger, "Cursor", crDefault);
    LastProperty(d, "Cursor").Width = 2;
    LastProperty(d, "Cursor").TypeName = "TCursor";
    d.AddString(
        "Hint", [](TPersistent* p) { return TExtraValues::Str(View(p), "Hint"); },
        [](TPersistent* p, const std::string& v) { TExtraValues::SetStr(View(p), "Hint", v); });
    AddKeptOrd(d, TTypeKind::tkInteger, "HelpContext", 0);
    AddKeptOrd(d, TTypeKind::tkEnumeration, "Align", 0, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
    AddKeptOrd(d, TTypeKind::tkSet, "Anchors", ImpliedAnchors(0), {"akLeft", "akTop", "akRight", "akBottom"});
    {
        // The default of 3 was already captured as the initial value, so an unset Anchors still
        // reads 3. Clearing Default makes the stored test alone decide. For example, with Align
        // alTop, anchors of 7 are not written but 3 are; with alNone, 3 is not written.
        TPropertyInfo& anchors = LastProperty(d, "Anchors");
        anchors.Default = TPropertyInfo::NoDefault;
        anchors.Stored = TPropertyInfo::TStoredRule::Test;
        anchors.StoredTest = [](TPersistent* p) {
            return TExtraValues::Ord(View(p), "Anchors", ImpliedAnchors(0)) !=
                   ImpliedAnchors(TExtraValues::Ord(View(p), "Align", 0));
        };
    }
    AddKeptBoolean(d, "AutoExpand", false);
    // Choosing a mode keeps 0 under ParentBiDiMode, which the stored test below then sees, so the
    // mode is written.
    AddKeptOrd(d, TTypeKind::tkEnumeration, "BiDiMode", TPropertyInfo::NoDefault,
               {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
               [](TTreeView* v) { TExtraValues::SetOrd(v, "ParentBiDiMode", 0); });
    StoredUnlessParent(d, "BiDiMode", "ParentBiDiMode", true);
    AddKeptOrd(d, TTypeKind::tkEnumeration, "BorderStyle", 1, {"bsNone", "bsSingle"});
    AddKeptOrd(d, TTypeKind::tkInteger, "BorderWidth", 0);
    AddKeptOrd(d, TTypeKind::tkInteger, "ChangeDelay", 0);
    // Setting a colour keeps 0 under ParentColor. TypeName TColor lets the writer emit a colour
    // known to TIdentMaps as its identifier.
    AddKeptOrd(d, TTypeKind::tkInteger, "Color", clWindow, {}, [](TTreeView* v) { TExtraValues::SetOrd(v, "ParentColor", 0); });
    LastProperty(d, "Color").TypeName = "TColor";
    AddKeptBoolean(d, "Ctl3D", true, [](TTreeView* v) { TExtraValues::SetOrd(v, "ParentCtl3D", 0); });
    // Clearing Default leaves the decision to the stored test instead of a comparison with True.
    LastProperty(d, "Ctl3D").Default = TPropertyInfo::NoDefault;
    StoredUnlessParent(d, "Ctl3D", "ParentCtl3D", true);
    d.AddObject(
        "Constraints", "TSizeConstraints", [](TPersistent* p) { return Embedded<ConstraintsValue>(View(p), "Constraints"); },
        [](TPersistent* p, TPersistent* value) {
            // Copies the four limits from the source view, reading 0 for any limit that view never
            // set.
            TTreeView* source = SourceOf<ConstraintsValue>(value, "TSizeConstraints")->View;
            for (const char* name : {"Constraints.MaxHeight", "Constraints.MaxWidth", "Constraints.MinHeight",
                                     "Constraints.MinWidth"})
                TExtraValues::SetOrd(View(p), name, TExtraValues::Ord(source, name, 0));
        });
    AddKeptOrd(d, TTypeKind::tkEnumeration, "DragKind", 0, {"dkDrag", "dkDock"});
    AddKeptOrd(d, TTypeKind::tkInteger, "DragCursor", crDrag);
    LastProperty(d, "DragCursor").Width = 2;
    LastProperty(d, "DragCursor").TypeName = "TCursor";
    d.AddEnumeration(
        "DragMode", {"dmManual", "dmAutomatic"}, dmManual,
        [](TPersistent* p) { return std::int32_t(View(p)->DragMode()); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetDragMode(static_cast<TDragMode>(v)); });
    AddKeptBoolean(d, "Enabled", true);
    TPropertyInfo& font = d.AddObject(
        "Font", "TFont", [](TPersistent* p) { return Embedded<FontValue>(View(p), "Font"); },
        [](TPersistent* p, TPersistent* value) {
            // Copies the source view's whole font. Clearing ParentFont then makes the Font object
            // count as stored.
            View(p)->SetFont(SourceOf<FontValue>(value, "TFont")->View->Font());
            View(p)->SetParentFont(false);
        });
    font.Stored = TPropertyInfo::TStoredRule::Test;
    // While the view uses its parent's font, no Font.* value is written at all.
    font.StoredTest = [](TPersistent* p) { return !View(p)->ParentFont(); };
    d.AddBoolean(
        "HideSelection", true, [](TPersistent* p) { return View(p)->HideSelection(); },
        [](TPersistent* p, bool v) { View(p)->SetHideSelection(v); });
    AddKeptBoolean(d, "HotTrack", false);
    // No image-list class exists in this system, so the reference can only ever be nil (a
    // reference to any other component is not accepted by the reader); nothing to keep.
    for (const char* images : {"Images", "StateImages"})
        d.AddObject(images, "TCustomImageList", [](TPersistent*) -> TPersistent* { return nullptr; },
                    [](TPersistent*, TPersistent*) {});
    d.AddInteger(
        "Indent", 4, true, TPropertyInfo::NoDefault, [](TPersistent* p) { return View(p)->Indent(); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetIndent(v); });
    d.AddObject(
        "Items", "TTreeNodes", [](TPersistent* p) { return Embedded<NodesValue>(View(p), "Items"); },
        [](TPersistent* p, TPersistent* value) {
            TTreeView* source = SourceOf<NodesValue>(value, "TTreeNodes")->View;
            // Assigning a tree's own nodes to itself does nothing, skipping a needless save and
            // rebuild.
            if (source == View(p))
                return;
            // Copies by saving the source's nodes to node data and reading that into this view's
            // Items, the same path a stream's Data value takes.
            TNodeData::Read(TNodeData::Save(source->Items()), View(p)->Items());
        });
    AddKeptBoolean(d, "ParentBiDiMode", true);
    AddKeptBoolean(d, "ParentColor", false);
    AddKeptBoolean(d, "ParentCtl3D", true);
    d.AddBoolean(
        "ParentFont", true, [](TPersistent* p) { return View(p)->ParentFont(); },
        [](TPersistent* p, bool v) { View(p)->SetParentFont(v); });
    AddKeptBoolean(d, "ParentShowHint", true);
    d.AddObject(
        "PopupMenu", "TPopupMenu", [](TPersistent* p) -> TPersistent* { return View(p)->PopupMenu(); },
        [](TPersistent* p, TPersistent* value) { View(p)->SetPopupMenu(dynamic_cast<TComponent*>(value)); });
    d.AddBoolean(
        "ReadOnly", false, [](TPersistent* p) { return View(p)->ReadOnly(); },
        [](TPersistent* p, bool v) { View(p)->SetReadOnly(v); });
    AddKeptBoolean(d, "RightClickSelect", false);
    AddKeptBoolean(d, "RowSelect", false);
    AddKeptBoolean(d, "ShowButtons", true);
    AddKeptBoolean(d, "ShowHint", false, [](TTreeView* v) { TExtraValues::SetOrd(v, "ParentShowHint", 0); });
    LastProperty(d, "ShowHint").Default = TPropertyInfo::NoDefault;
    StoredUnlessParent(d, "ShowHint", "ParentShowHint", true);
    AddKeptBoolean(d, "ShowLines", true);
    AddKeptBoolean(d, "ShowRoot", true);
    AddKeptOrd(d, TTypeKind::tkEnumeration, "SortType", 0, {"stNone", "stData", "stText", "stBoth"});
    // TabOrder is kept as 16 bits, so the setter narrows the read value. The default -1 is not
    // written.
    d.AddInteger(
        "TabOrder", 2, true, -1, [](TPersistent* p) { return std::int32_t(View(p)->TabOrder()); },
        [](TPersistent* p, std::int32_t v) { View(p)->SetTabOrder(static_cast<std::int16_t>(v)); });
    AddKeptBoolean(d, "TabStop", true);
    AddKeptBoolean(d, "ToolTips", true);
    AddKeptBoolean(d, "Visible", true);
    // Each event is published so a file naming it reads without error, but none is ever written.
    for (const char* event :
         {"OnChange", "OnChanging", "OnClick", "OnCollapsing", "OnCollapsed", "OnCompare", "OnCustomDraw",
          "OnCustomDrawItem", "OnDblClick", "OnDeletion", "OnDragDrop", "OnDragOver", "OnEdited", "OnEditing",
          "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnExpanding", "OnExpanded", "OnGetImageIndex",
          "OnGetSelectedIndex", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
          "OnStartDock", "OnStartDrag"})
        AddEvent(d, event);

    // A control has published Left and Top instead of the design position; it adds IsControl.
    d.DefineProperties = [](TPersistent* p, TFiler& filer) {
        TTreeView* view = View(p);
        // The reader keeps IsControl as 1 or 0. The writer emits it only while the kept value is
        // non-zero.
        filer.DefineProperty(
            "IsControl", [view](TReader& r) { TExtraValues::SetOrd(view, "IsControl", r.ReadBoolean() ? 1 : 0); },
            [view](TWriter& w) { w.WriteBoolean(TExtraValues::Ord(view, "IsControl", 0) != 0); },
            TExtraValues::Ord(view, "IsControl", 0) != 0);
    };
    // This factory makes a new TTreeView for the given owner when a stream names this class.
    d.Create = [](TComponent* owner) -> TComponent* { return new TTreeView(owner); };
    return TClassDescriptions::Register(std::move(d));
}

// Registered at program start.
[[maybe_unused]] const TClassDescription* const Registered = TTreeViewDescription::Description();

} // namespace

const TClassDescription* TTreeViewDescription::Description()
{
    // Build runs once, on the first call, whether that call comes from Registered at start-up or
    // from a caller.
    static const TClassDescription* description = Build();
    return description;
}
