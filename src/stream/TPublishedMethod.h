#pragma once
// A method that a class publishes by name (an event handler a root offers). Call, when given,
// runs the method on an object of the class; a property setter that receives a TMethod bound to
// such an object can use it to build its handler.
#include <functional>
#include <string>

class TComponent;

struct TPublishedMethod {
    std::string Name;
    std::function<void(void* self, TComponent* sender)> Call;
};
