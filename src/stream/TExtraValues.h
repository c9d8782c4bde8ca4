#pragma once
// Values of published properties that a model class does not keep itself, because nothing in the
// designer uses them (a tree view's Color or ShowLines, a popup menu's BiDiMode): a file that sets
// them still reads, and writing the object back writes them again. The values live here, keyed by
// the object, until the object is destroyed.
//
// Also keeps the small helper objects through which a class description streams an embedded
// value (a tree view's Font, a menu item's Bitmap); they live as long as the object they serve.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TComponent;
class TPersistent;

class TExtraValues {
public:
    // The stored ordinal value of owner's property name, or fallback when none was stored.
    static std::int32_t Ord(const TComponent* owner, std::string_view name, std::int32_t fallback);
    static void SetOrd(const TComponent* owner, std::string_view name, std::int32_t value);
    static std::string Str(const TComponent* owner, std::string_view name);
    static void SetStr(const TComponent* owner, std::string_view name, const std::string& value);

    // The helper object kept under name for owner, made by make on first use.
    static TPersistent* Object(const TComponent* owner, std::string_view name,
                               const std::function<std::unique_ptr<TPersistent>()>& make);

    // Number of objects with stored values or helpers (for tests).
    static std::size_t OwnerCount();
};
