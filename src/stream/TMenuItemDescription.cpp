/*
 * Builds, once, the stream description of TMenuItem and registers it along with the class name. A
 * helper description for TBitmap lets an item's bitmap travel as the binary sub-value of an
 * embedded object. Every property accessor goes through the item's own getters and setters. The
 * child hooks tie the stream to the item tree: GetChildren lists the sub-items, Attach appends a
 * read item to its parent item, and SetChildOrder moves an item through MoveChild. The file also
 * converts shortcuts between their 16-bit value and text such as "Ctrl+S".
 */
#include "stream/TMenuItemDescription.h"

#include "base/EReadError.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "stream/TClassDescriptions.h"
#include "stream/TClassRegistry.h"
#include "stream/TExtraValues.h"
#include "stream/TMemoryStream.h"
#include "base/TNameText.h"
#include "stream/TReader.h"
#include "stream/TStandardDescriptions.h"
#include "stream/TWriter.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// An unchecked cast: every caller must pass a TMenuItem.
TMenuItem* Item(TPersistent* p) { return static_cast<TMenuItem*>(p); }

// The embedded object through which an item's bitmap is streamed: it has no published property
// and adds the binary value "Data" (image size N, then N bytes of BMP file image), written when
// the bitmap is not empty.
class BitmapValue : public TPersistent {
public:
    explicit BitmapValue(TMenuItem* item) : FItem(item) {}
    std::string ClassName() const override { return "TBitmap"; }
    TMenuItem* Owner() const { return FItem; }

private:
    // The item whose bitmap this object streams.
    TMenuItem* FItem;
};

void DefineBitmapData(TPersistent* p, TFiler& filer)
{
    // p is always the BitmapValue made by BitmapOf, so the cast reaches the item that owns it.
    TMenuItem* item = static_cast<BitmapValue*>(p)->Owner();
    filer.DefineBinaryProperty(
        "Data",
        [item](TFiler::TBinaryValue& value) {
            // The offset is passed on, so a fault inside the bitmap data names a position in the
            // file being read.
            item->Bitmap().LoadFromStreamData(value.Bytes, static_cast<std::uint64_t>(value.Offset));
        },
        [item](TStream& stream) {
            const std::vector<std::uint8_t> bytes = item->Bitmap().SaveToStreamData();
            stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        },
        !item->Bitmap().Empty());
}

const TClassDescription* BitmapDescription()
{
    // The function-local static registers the description once, on the first call.
    static const TClassDescription* description = [] {
        TClassDescription d("TBitmap", TStandardDescriptions::Persistent());
        d.DefineProperties = &DefineBitmapData;
        return TClassDescriptions::Register(std::move(d));
    }();
    return description;
}

TPersistent* BitmapOf(TPersistent* p)
{
    TMenuItem* item = Item(p);
    item->Bitmap(); // an item always has a bitmap object
    // The factory makes a BitmapValue bound to this item, stored as the item's extra object
    // "Bitmap".
    return TExtraValues::Object(item, "Bitmap", [item] { return std::make_unique<BitmapValue>(item); });
}

// The click handler as the stream sees it, and back: a handler read from a stream is a method
// that the root's class publishes, bound to the root.
TMethod MethodOf(const TNotifyEvent& event)
{
    if (!event.Assigned())
        return {};
    // const_cast is needed because TMethod::Data is a plain void pointer.
    return TMethod{event.MethodName(), const_cast<void*>(event.Data())};
}

TNotifyEvent EventOf(const TMethod& method)
{
    if (!method.Assigned())
        return {};
    // Data is taken to be the root component that the reader bound the method to.
    auto* root = static_cast<TComponent*>(method.Data);
    const TClassDescription* description = TClassDescriptions::Of(root);
    const TPublishedMethod* published = description ? description->FindMethod(method.Name) : nullptr;
    // A name that the root's class does not publish, or that has no Call, gives no handler and
    // raises no error.
    if (!published || !published->Call)
        return {};
    auto call = published->Call;
    // call and data are copied into the closure, so the handler keeps working independently of the
    // description lookup.
    return TNotifyEvent(method.Data, published->Name,
                        [call, data = method.Data](TComponent* sender) { call(data, sender); });
}

// Events that the item does not keep (owner drawing): no root class of this system publishes a
// method, so a file can only clear them (nil), which leaves nothing to do.
void AddUnkeptEvent(TClassDescription& d, const char* name)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkMethod;
    // The getter always answers "no handler", so the writer never writes these events, and the
    // setter discards what is read.
    info.GetMethod = [](TPersistent*) { return TMethod{}; };
    info.SetMethod = [](TPersistent*, const TMethod&) {};
    d.AddProperty(std::move(info));
}

void DefineItemProperties(TPersistent* p, TFiler& filer)
{
    TStandardDescriptions::DefineDesignPosition(p, filer);
    // The shortcut as text: read (for files of other writers), never written.
    TMenuItem* item = Item(p);
    // There is no write procedure and hasData is false, so only the reader uses this value.
    filer.DefineProperty(
        "ShortCutText", [item](TReader& r) { item->SetShortCut(TMenuItemDescription::TextToShortCut(r.ReadString())); },
        nullptr, false);
}

const TClassDescription* Build()
{
    // Makes sure the TBitmap description is registered whenever the item's own description is.
    BitmapDescription();
    TClassDescription d("TMenuItem", TStandardDescriptions::Component());

    d.AddInteger(
        "Tag", 4, true, 0, [](TPersistent* p) { return Item(p)->Tag(); },
        [](TPersistent* p, std::int32_t v) { Item(p)->SetTag(v); });
    // No action class exists in this system, so the reference can only ever be nil (a reference
    // to any other component is not accepted by the reader); nothing to keep.
    d.AddObject("Action", "TBasicAction", [](TPersistent*) -> TPersistent* { return nullptr; },
                [](TPersistent*, TPersistent*) {});
    // A BitmapValue copies its owner's bitmap, which may belong to another item. nullptr clears
    // the bitmap, and a value of any other class is ignored.
    d.AddObject("Bitmap", "TBitmap", &BitmapOf, [](TPersistent* p, TPersistent* value) {
        if (auto* source = dynamic_cast<BitmapValue*>(value))
            Item(p)->SetBitmap(source->Owner()->Bitmap());
        else if (!value)
            Item(p)->Bitmap().Clear();
    });
    // The stored index is cast straight to TMenuBreak, so the names' order must match the
    // enumeration's values.
    d.AddEnumeration(
        "Break", {"mbNone", "mbBreak", "mbBarBreak"}, mbNone,
        [](TPersistent* p) { return static_cast<std::int32_t>(Item(p)->Break()); },
        [](TPersistent* p, std::int32_t v) { Item(p)->SetBreak(static_cast<TMenuBreak>(v)); });
    d.AddString(
        "Caption", [](TPersistent* p) { return Item(p)->Caption(); },
        [](TPersistent* p, const std::string& v) { Item(p)->SetCaption(v); });
    d.AddBoolean(
        "Checked", false, [](TPersistent* p) { return Item(p)->Checked(); },
        [](TPersistent* p, bool v) { Item(p)->SetChecked(v); });
    d.AddBoolean(
        "Default", false, [](TPersistent* p) { return Item(p)->Default(); },
        [](TPersistent* p, bool v) { Item(p)->SetDefault(v); });
    d.AddBoolean(
        "Enabled", true, [](TPersistent* p) { return Item(p)->Enabled(); },
        [](TPersistent* p, bool v) { Item(p)->SetEnabled(v); });
    d.AddInteger(
        "GroupIndex", 1, false, 0, [](TPersistent* p) { return static_cast<std::int32_t>(Item(p)->GroupIndex()); },
        [](TPersistent* p, std::int32_t v) { Item(p)->SetGroupIndex(static_cast<std::uint8_t>(v)); });
    d.AddInteger(
        "HelpContext", 4, true, 0, [](TPersistent* p) { return Item(p)->HelpContext(); },
        [](TPersistent* p, std::int32_t v) { Item(p)->SetHelpContext(v); });
    d.AddString(
        "Hint", [](TPersistent* p) { return Item(p)->Hint(); },
        [](TPersistent* p, const std::string& v) { Item(p)->SetHint(v); });
    d.AddInteger(
        "ImageIndex", 4, true, -1, [](TPersistent* p) { return Item(p)->ImageIndex(); },
        [](TPersistent* p, std::int32_t v) { Item(p)->SetImageIndex(v); });
    d.AddBoolean(
        "RadioItem", false, [](TPersistent* p) { return Item(p)->RadioItem(); },
        [](TPersistent* p, bool v) { Item(p)->SetRadioItem(v); });
    d.AddInteger(
        "ShortCut", 2, false, 0, [](TPersistent* p) { return static_cast<std::int32_t>(Item(p)->ShortCut()); },
        [](TPersistent* p, std::int32_t v) { Item(p)->SetShortCut(static_cast<std::uint16_t>(v)); });
    d.AddBoolean(
        "Visible", true, [](TPersistent* p) { return Item(p)->Visible(); },
        [](TPersistent* p, bool v) { Item(p)->SetVisible(v); });
    {
        TPropertyInfo info;
        info.Name = "OnClick";
        info.Kind = TTypeKind::tkMethod;
        info.GetMethod = [](TPersistent* p) { return MethodOf(Item(p)->OnClick()); };
        // EventOf binds the name to a method published by the root, or clears the handler.
        info.SetMethod = [](TPersistent* p, const TMethod& m) { Item(p)->SetOnClick(EventOf(m)); };
        d.AddProperty(std::move(info));
    }
    AddUnkeptEvent(d, "OnDrawItem");
    AddUnkeptEvent(d, "OnMeasureItem");

    d.DefineProperties = &DefineItemProperties;
    // The second argument is not used: an item's children are always its own sub-items.
    d.GetChildren = [](TComponent* self, TComponent*) {
        const std::vector<TMenuItem*>& items = static_cast<TMenuItem*>(self)->Children();
        return std::vector<TComponent*>(items.begin(), items.end());
    };
    d.Attach = [](TComponent* child, TComponent* parent) {
        auto* item = dynamic_cast<TMenuItem*>(parent);
        // An item attached to a parent of any other class raises EReadError, naming that class.
        if (!item)
            throw EReadError("A menu item cannot be a child of " + parent->ClassName());
        // Appends through the item's own Add, so the item's rules are checked as each child
        // arrives.
        item->Add(static_cast<TMenuItem*>(child));
    };
    d.SetChildOrder = [](TComponent* self, TComponent* child, int position) {
        TMenuItemDescription::MoveChild(static_cast<TMenuItem*>(self), child, position);
    };
    // A read item is created owned by the component the reader passes in.
    d.Create = [](TComponent* owner) -> TComponent* { return new TMenuItem(owner); };
    const TClassDescription* registered = TClassDescriptions::Register(std::move(d));
    // The class name is registered after the description, so a lookup by name finds a described
    // class.
    TClassRegistry::RegisterClass("TMenuItem");
    return registered;
}

// Registered at program start.
[[maybe_unused]] const TClassDescription* const Registered = TMenuItemDescription::Description();

} // namespace

const TClassDescription* TMenuItemDescription::Description()
{
    // Build runs once, on the first call or at program start through Registered, whichever comes
    // first.
    static const TClassDescription* description = Build();
    return description;
}

void TMenuItemDescription::MoveChild(TMenuItem* parent, TComponent* child, int position)
{
    auto* item = dynamic_cast<TMenuItem*>(child);
    // A child that is not a direct sub-item of parent is left where it is.
    if (!item || item->Parent() != parent)
        return;
    parent->Remove(item);
    // The clamp uses the count after removal. With 3 items, moving one to position 5 clamps to 2,
    // which is the end.
    parent->Insert(std::clamp(position, 0, parent->Count()), item);
}

namespace {

// The modifier bits sit above the low byte, which holds the key code.
constexpr std::uint16_t scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// Keys with a name of their own; letters, digits and F1 to F12 are named by rule.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 15> namedKeys{{
    {"BkSp", 0x08}, {"Tab", 0x09}, {"Enter", 0x0D}, {"Esc", 0x1B}, {"Space", 0x20}, {"PgUp", 0x21},
    {"PgDn", 0x22}, {"End", 0x23}, {"Home", 0x24}, {"Left", 0x25}, {"Up", 0x26}, {"Right", 0x27},
    {"Down", 0x28}, {"Ins", 0x2D}, {"Del", 0x2E},
}};

} // namespace

std::string TMenuItemDescription::ShortCutToText(std::uint16_t shortCut)
{
    // Only the low byte is the key. For example, 0x4053 has key 0x53 ('S') and the Ctrl bit, which
    // gives "Ctrl+S".
    const int key = shortCut & 0xFF;
    std::string name;
    // Letters and digits are their own key codes; 0x70 to 0x7B name F1 to F12, so 0x71 gives "F2".
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        name = std::string(1, static_cast<char>(key));
    else if (key >= 0x70 && key <= 0x7B)
        name.append(1, 'F').append(std::to_string(key - 0x70 + 1));
    else
        for (const auto& [keyName, code] : namedKeys)
            if (code == key)
                name = keyName;
    // Bits 8 to 12 belong to no modifier: such a value has no text.
    if (name.empty() || (shortCut & 0x1F00) != 0)
        return {};
    // Modifiers are always written in the order Shift, Ctrl, Alt, which is the order
    // TextToShortCut accepts among others.
    std::string text;
    if (shortCut & scShift)
        text.append("Shift+");
    if (shortCut & scCtrl)
        text.append("Ctrl+");
    if (shortCut & scAlt)
        text.append("Alt+");
    text.append(name);
    return text;
}

std::uint16_t TMenuItemDescription::TextToShortCut(const std::string& text)
{
    std::uint16_t modifiers = 0;
    std::string_view rest = text;
    // Passes repeat until none strips a prefix. Modifiers can therefore come in any order, such as
    // "Ctrl+Shift+A", and a repeated prefix only sets its bit again.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, bit] : {std::pair<std::string_view, std::uint16_t>{"Shift+", scShift},
                                          std::pair<std::string_view, std::uint16_t>{"Ctrl+", scCtrl},
                                          std::pair<std::string_view, std::uint16_t>{"Alt+", scAlt}})
            if (rest.size() > prefix.size() && TNameText::Same(rest.substr(0, prefix.size()), prefix)) {
                modifiers |= bit;
                rest.remove_prefix(prefix.size());
                found = true;
            }
    }
    std::uint16_t key = 0;
    // Upper-case letters and digits are their own codes, and a lower-case letter is mapped to
    // upper case ("s" gives 'S').
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9')))
        key = static_cast<std::uint8_t>(rest[0]);
    else if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z')
        key = static_cast<std::uint16_t>(rest[0] - 'a' + 'A');
    else if (rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3) {
        int n = 0;
        // Any non-digit drives n negative, and with at most two digits it stays below 1. So "F5"
        // and "f5" give 0x74, while "F0", "F13" and "Fx" give no key.
        for (char c : rest.substr(1))
            n = (c >= '0' && c <= '9') ? n * 10 + (c - '0') : -100;
        if (n >= 1 && n <= 12)
            key = static_cast<std::uint16_t>(0x70 + n - 1);
    }
    // Text that no rule matched is looked up among the named keys, ignoring letter case.
    if (key == 0)
        for (const auto& [name, code] : namedKeys)
            if (TNameText::Same(rest, name))
                key = code;
    // Without a key the result is 0 even when modifiers were read, so "Ctrl+" and "Alt+Foo" give
    // 0.
    return key == 0 ? 0 : static_cast<std::uint16_t>(modifiers | key);
}
