#include "stream/TPopupMenuDescription.h"

#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "stream/TClassDescriptions.h"
#include "stream/TExtraValues.h"
#include "stream/TMenuItemDescription.h"
#include "stream/TStandardDescriptions.h"

#include <algorithm>

namespace {

TPopupMenu* Menu(TPersistent* p) { return static_cast<TPopupMenu*>(p); }

// The bidirectional modes; a menu follows its parent's while ParentBiDiMode is true.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

const TClassDescription* Build()
{
    TMenuItemDescription::Description(); // the class of the children
    TClassDescription d("TPopupMenu", TStandardDescriptions::Component());

    d.AddInteger(
        "Tag", 4, true, 0, [](TPersistent* p) { return Menu(p)->Tag(); },
        [](TPersistent* p, std::int32_t v) { Menu(p)->SetTag(v); });
    // The root item: never written as a property (no setter); its entries are the child records.
    // The menu holds it, so a path may step into it ("Items.Caption"): what is read there is
    // applied to the root item, which neither the writer nor the preview looks at.
    d.AddObject("Items", "TMenuItem", [](TPersistent* p) -> TPersistent* { return Menu(p)->Items(); }, nullptr)
        .HoldsValue = true;
    d.AddEnumeration(
        "Alignment", {"paLeft", "paRight", "paCenter"}, paLeft,
        [](TPersistent* p) { return static_cast<std::int32_t>(Menu(p)->Alignment()); },
        [](TPersistent* p, std::int32_t v) { Menu(p)->SetAlignment(static_cast<TPopupAlignment>(v)); });
    d.AddBoolean(
        "AutoPopup", true, [](TPersistent* p) { return Menu(p)->AutoPopup(); },
        [](TPersistent* p, bool v) { Menu(p)->SetAutoPopup(v); });
    TPropertyInfo& biDiMode = d.AddEnumeration(
        "BiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
        TPropertyInfo::NoDefault, [](TPersistent* p) { return TExtraValues::Ord(Menu(p), "BiDiMode", bdLeftToRight); },
        [](TPersistent* p, std::int32_t v) {
            // Setting a mode of its own detaches the menu from its parent's.
            TExtraValues::SetOrd(Menu(p), "BiDiMode", v);
            Menu(p)->SetParentBiDiMode(false);
        });
    biDiMode.Stored = TPropertyInfo::TStoredRule::Test;
    biDiMode.StoredTest = [](TPersistent* p) { return !Menu(p)->ParentBiDiMode(); };
    d.AddInteger(
        "HelpContext", 4, true, 0, [](TPersistent* p) { return Menu(p)->HelpContext(); },
        [](TPersistent* p, std::int32_t v) { Menu(p)->SetHelpContext(v); });
    // No image-list class exists in this system, so the reference can only ever be nil (a
    // reference to any other component is not accepted by the reader); nothing to keep.
    d.AddObject("Images", "TCustomImageList", [](TPersistent*) -> TPersistent* { return nullptr; },
                [](TPersistent*, TPersistent*) {});
    d.AddBoolean(
        "OwnerDraw", false, [](TPersistent* p) { return Menu(p)->OwnerDraw(); },
        [](TPersistent* p, bool v) { Menu(p)->SetOwnerDraw(v); });
    d.AddBoolean(
        "ParentBiDiMode", true, [](TPersistent* p) { return Menu(p)->ParentBiDiMode(); },
        [](TPersistent* p, bool v) { Menu(p)->SetParentBiDiMode(v); });
    // The menu holds no change or popup handler: neither TPopupMenu nor any root class of this
    // system publishes a method, so a file can only clear them (nil), which leaves nothing to do.
    for (const char* event : {"OnChange", "OnPopup"}) {
        TPropertyInfo info;
        info.Name = event;
        info.Kind = TTypeKind::tkMethod;
        info.GetMethod = [](TPersistent*) { return TMethod{}; };
        info.SetMethod = [](TPersistent*, const TMethod&) {};
        d.AddProperty(std::move(info));
    }

    d.DefineProperties = &TStandardDescriptions::DefineDesignPosition;
    d.GetChildren = [](TComponent* self, TComponent*) {
        const std::vector<TMenuItem*>& items = static_cast<TPopupMenu*>(self)->Items()->Children();
        return std::vector<TComponent*>(items.begin(), items.end());
    };
    // Items read into the menu go to its root item and are owned by the root of the read.
    d.GetChildParent = [](TComponent* self) -> TComponent* { return static_cast<TPopupMenu*>(self)->Items(); };
    d.SetChildOrder = [](TComponent* self, TComponent* child, int position) {
        TMenuItemDescription::MoveChild(static_cast<TPopupMenu*>(self)->Items(), child, position);
    };
    d.Create = [](TComponent* owner) -> TComponent* { return new TPopupMenu(owner); };
    return TClassDescriptions::Register(std::move(d));
}

// Registered at program start.
[[maybe_unused]] const TClassDescription* const Registered = TPopupMenuDescription::Description();

} // namespace

const TClassDescription* TPopupMenuDescription::Description()
{
    static const TClassDescription* description = Build();
    return description;
}
