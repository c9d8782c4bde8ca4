#pragma once
// A notify (click) handler as a component carries it: a callable together with the identity of
// the method it stands for, that is the object that has the method and the method's name.
// Handlers can therefore be compared and told apart from "none", which a std::function cannot.
// Two assigned handlers are equal when they name the same method of the same object; all
// unassigned handlers are equal.
#include <functional>
#include <string>
#include <utility>

class TComponent;

class TNotifyEvent {
public:
    using Handler = std::function<void(TComponent* sender)>;

    TNotifyEvent() = default;
    // data: the object whose method this is (e.g. the main window); methodName: its name
    // ("N1Click"). An empty handler gives an unassigned event.
    TNotifyEvent(const void* data, std::string methodName, Handler handler)
        : FData(data), FMethodName(std::move(methodName)), FHandler(std::move(handler))
    {
    }

    bool Assigned() const { return static_cast<bool>(FHandler); }
    explicit operator bool() const { return Assigned(); }
    const void* Data() const { return FData; }
    const std::string& MethodName() const { return FMethodName; }

    // Runs the handler; does nothing when unassigned.
    void operator()(TComponent* sender) const
    {
        if (FHandler)
            FHandler(sender);
    }

    bool operator==(const TNotifyEvent& other) const
    {
        if (!Assigned() || !other.Assigned())
            return Assigned() == other.Assigned();
        return FData == other.FData && FMethodName == other.FMethodName;
    }

private:
    const void* FData = nullptr;
    std::string FMethodName;
    Handler FHandler;
};
