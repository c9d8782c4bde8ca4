/*
 * Holds the reflection data of one class: its name, the names it descends from, its published
 * properties and its methods. A description made with a parent starts as a whole copy of it, so
 * inherited properties keep their order and indices while the subclass adds to or replaces them.
 * Each Add helper fills a TPropertyInfo for one kind and goes through AddProperty; every lookup
 * compares names with TNameText::Same.
 */
#include "stream/TClassDescription.h"

#include "base/TNameText.h"

TClassDescription::TClassDescription(std::string className, const TClassDescription* parent)
{
    // The copy brings everything the parent holds; only the class name is then replaced and put in
    // front.
    if (parent)
        *this = *parent;
    FClassName = std::move(className);
    // The ancestry runs from this class towards the root: for B made with parent A it reads B, A.
    FAncestry.insert(FAncestry.begin(), FClassName);
}

bool TClassDescription::InheritsFrom(std::string_view className) const
{
    for (const std::string& name : FAncestry)
        if (TNameText::Same(name, className))
            return true;
    return false;
}

TPropertyInfo& TClassDescription::AddProperty(TPropertyInfo info)
{
    for (TPropertyInfo& existing : FProperties)
        if (TNameText::Same(existing.Name, info.Name)) {
            // Redefining a name keeps its slot: the new info takes the old Index and position, so
            // indices stay dense from 0 and inherited positions do not move.
            info.Index = existing.Index;
            existing = std::move(info);
            return existing;
        }
    // Example: with three properties held, a new one gets Index 3, its position in FProperties.
    info.Index = static_cast<int>(FProperties.size());
    FProperties.push_back(std::move(info));
    // The reference points into the vector, so an AddProperty that later appends can invalidate
    // it.
    return FProperties.back();
}

const TPropertyInfo* TClassDescription::FindProperty(std::string_view name) const
{
    for (const TPropertyInfo& property : FProperties)
        if (TNameText::Same(property.Name, name))
            return &property;
    return nullptr;
}

TPropertyInfo& TClassDescription::AddInteger(const std::string& name, int width, bool isSigned, std::int32_t defaultValue,
                                             std::function<std::int32_t(TPersistent*)> get,
                                             std::function<void(TPersistent*, std::int32_t)> set,
                                             const std::string& typeName)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkInteger;
    info.Width = width;
    info.Signed = isSigned;
    info.TypeName = typeName;
    info.Default = defaultValue;
    info.GetOrd = std::move(get);
    info.SetOrd = std::move(set);
    return AddProperty(std::move(info));
}

TPropertyInfo& TClassDescription::AddBoolean(const std::string& name, bool defaultValue,
                                             std::function<bool(TPersistent*)> get,
                                             std::function<void(TPersistent*, bool)> set)
{
    std::function<void(TPersistent*, std::int32_t)> setOrd;
    // A null setter is left null instead of being wrapped, so the enumeration gets a null SetOrd
    // as well.
    if (set)
        setOrd = [set](TPersistent* p, std::int32_t v) { set(p, v != 0); };
    // A Boolean is stored as an enumeration of False and True, ordinals 0 and 1; any non-zero
    // ordinal written back becomes true.
    return AddEnumeration(
        name, {"False", "True"}, defaultValue ? 1 : 0,
        [get](TPersistent* p) { return get(p) ? 1 : 0; }, std::move(setOrd));
}

TPropertyInfo& TClassDescription::AddEnumeration(const std::string& name, std::vector<std::string> names,
                                                 std::int32_t defaultValue,
                                                 std::function<std::int32_t(TPersistent*)> get,
                                                 std::function<void(TPersistent*, std::int32_t)> set)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkEnumeration;
    info.Names = std::move(names);
    info.Default = defaultValue;
    info.GetOrd = std::move(get);
    info.SetOrd = std::move(set);
    return AddProperty(std::move(info));
}

TPropertyInfo& TClassDescription::AddSet(const std::string& name, std::vector<std::string> elementNames,
                                         std::int32_t defaultValue, std::function<std::int32_t(TPersistent*)> get,
                                         std::function<void(TPersistent*, std::int32_t)> set)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkSet;
    info.Names = std::move(elementNames);
    info.Default = defaultValue;
    info.GetOrd = std::move(get);
    info.SetOrd = std::move(set);
    return AddProperty(std::move(info));
}

TPropertyInfo& TClassDescription::AddString(const std::string& name, std::function<std::string(TPersistent*)> get,
                                            std::function<void(TPersistent*, const std::string&)> set)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkString;
    info.GetStr = std::move(get);
    info.SetStr = std::move(set);
    return AddProperty(std::move(info));
}

TPropertyInfo& TClassDescription::AddObject(const std::string& name, const std::string& objectClassName,
                                            std::function<TPersistent*(TPersistent*)> get,
                                            std::function<void(TPersistent*, TPersistent*)> set)
{
    TPropertyInfo info;
    info.Name = name;
    info.Kind = TTypeKind::tkClass;
    info.ObjectClassName = objectClassName;
    info.GetObject = std::move(get);
    info.SetObject = std::move(set);
    return AddProperty(std::move(info));
}

const TPublishedMethod* TClassDescription::FindMethod(std::string_view name) const
{
    // Methods are found by name as properties are; the first match wins.
    for (const TPublishedMethod& method : Methods)
        if (TNameText::Same(method.Name, name))
            return &method;
    return nullptr;
}
