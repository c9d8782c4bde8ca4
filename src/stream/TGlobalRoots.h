#pragma once
// The application's named top-level objects (its forms, e.g. the main window "MainForm"),
// found by name when global references are resolved and when a read makes a root's name unique.
// A destroyed component leaves the list by itself. Guarded by its own lock.
#include <string_view>
#include <vector>

class TComponent;

class TGlobalRoots {
public:
    static void Add(TComponent* root);
    static void Remove(TComponent* root);
    // The global root with that name (letter case ignored); nullptr for none or an empty name.
    static TComponent* Find(std::string_view name);
    static std::vector<TComponent*> All();
};
