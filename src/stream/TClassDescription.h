#pragma once
// How one class is streamed: its name and ancestry, its published properties in index order,
// its own values (DefineProperties), its child rules, the classes of its published fields, its
// published methods, its collection rules (for collection classes) and a factory. A description
// made from a parent description starts as a copy of it, so ancestors come first.
#include "stream/TPropertyInfo.h"
#include "stream/TPublishedMethod.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TFiler;
class TPersistent;

class TClassDescription {
public:
    explicit TClassDescription(std::string className, const TClassDescription* parent = nullptr);

    const std::string& ClassName() const { return FClassName; }
    // The class itself first, then its ancestors.
    const std::vector<std::string>& Ancestry() const { return FAncestry; }
    bool InheritsFrom(std::string_view className) const;

    // Adds a property after the existing ones, or, when one of the same name exists (letter
    // case ignored), replaces it and keeps its index. Returns the stored property.
    TPropertyInfo& AddProperty(TPropertyInfo info);
    // Properties by index 0, 1, 2 ...
    const std::vector<TPropertyInfo>& Properties() const { return FProperties; }
    const TPropertyInfo* FindProperty(std::string_view name) const;

    // Builders for the common kinds.
    TPropertyInfo& AddInteger(const std::string& name, int width, bool isSigned, std::int32_t defaultValue,
                              std::function<std::int32_t(TPersistent*)> get,
                              std::function<void(TPersistent*, std::int32_t)> set,
                              const std::string& typeName = {});
    TPropertyInfo& AddBoolean(const std::string& name, bool defaultValue, std::function<bool(TPersistent*)> get,
                              std::function<void(TPersistent*, bool)> set);
    TPropertyInfo& AddEnumeration(const std::string& name, std::vector<std::string> names, std::int32_t defaultValue,
                                  std::function<std::int32_t(TPersistent*)> get,
                                  std::function<void(TPersistent*, std::int32_t)> set);
    TPropertyInfo& AddSet(const std::string& name, std::vector<std::string> elementNames, std::int32_t defaultValue,
                          std::function<std::int32_t(TPersistent*)> get,
                          std::function<void(TPersistent*, std::int32_t)> set);
    TPropertyInfo& AddString(const std::string& name, std::function<std::string(TPersistent*)> get,
                             std::function<void(TPersistent*, const std::string&)> set);
    TPropertyInfo& AddObject(const std::string& name, const std::string& objectClassName,
                             std::function<TPersistent*(TPersistent*)> get,
                             std::function<void(TPersistent*, TPersistent*)> set);

    // Values the class adds through its own code, declared on the filer (writer or reader).
    std::function<void(TPersistent*, TFiler&)> DefineProperties;

    // Child rules (only for components). Defaults in brackets.
    // Children to write, in order, given the root being written [none].
    std::function<std::vector<TComponent*>(TComponent* self, TComponent* root)> GetChildren;
    // Owner of children created while reading self [nullptr: the root of the read].
    std::function<TComponent*(TComponent* self)> GetChildOwner;
    // Parent of children created while reading self [self].
    std::function<TComponent*(TComponent* self)> GetChildParent;
    // The current parent of self, used for children found as inherited [nullptr: none].
    std::function<TComponent*(TComponent* self)> GetParentComponent;
    // Attaches a created child (of this class) to a parent [nothing].
    std::function<void(TComponent* child, TComponent* parent)> Attach;
    // Moves a child of self to a position [nothing].
    std::function<void(TComponent* self, TComponent* child, int position)> SetChildOrder;
    // The step run after a whole stream has been read [TComponent::Loaded()].
    std::function<void(TComponent* self)> Loaded;

    // Collection rules: present for a class whose objects are collections (object properties
    // holding one are written as tag 14 with their items).
    std::function<int(TPersistent* collection)> CollectionCount;
    std::function<TPersistent*(TPersistent* collection, int index)> CollectionItem;
    std::function<void(TPersistent* collection)> CollectionClear;
    std::function<TPersistent*(TPersistent* collection)> CollectionAdd;
    bool IsCollection() const { return static_cast<bool>(CollectionAdd); }

    // Class names of the published fields (the reader creates children of these classes first).
    std::vector<std::string> FieldClasses;
    // Published methods, ancestors' included (letter case ignored when looked up).
    std::vector<TPublishedMethod> Methods;
    const TPublishedMethod* FindMethod(std::string_view name) const;

    // Creates an object of the class with the given owner [none: the class cannot be created].
    std::function<TComponent*(TComponent* owner)> Create;

private:
    std::string FClassName;
    std::vector<std::string> FAncestry;
    std::vector<TPropertyInfo> FProperties;
};
