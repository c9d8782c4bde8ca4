#pragma once
// Base of every object that can be written to or read from a component stream. How a class
// is streamed is described outside the model (the stream layer keeps a class description
// per class name); the model only names its classes.
#include <string>

class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    // The class name as stored in component streams ("TMenuItem", "TPopupMenu", ...).
    virtual std::string ClassName() const { return "TPersistent"; }
};
