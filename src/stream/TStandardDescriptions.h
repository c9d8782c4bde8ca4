#pragma once
// Descriptions and defined values shared by many classes: the base descriptions of TPersistent
// and TComponent (Name, never stored; the defined values "Left"/"Top" of the design position of
// a component that is not a control), and the defined value "Strings" of a string list.
#include <functional>
#include <string>
#include <vector>

class TClassDescription;
class TFiler;
class TPersistent;

class TStandardDescriptions {
public:
    static const TClassDescription* Persistent();
    static const TClassDescription* Component();

    // DefineProperties of a component that is not a control: "Left" and "Top", the low and high
    // 16 bits of the design position, each written when not 0.
    static void DefineDesignPosition(TPersistent* instance, TFiler& filer);
    // DefineProperties of a string list: "Strings", written when the list holds a string;
    // reading empties the list first, then adds every string to the end marker.
    static void DefineStrings(TFiler& filer, const std::function<std::vector<std::string>()>& get,
                              const std::function<void(std::vector<std::string>)>& set);
};
