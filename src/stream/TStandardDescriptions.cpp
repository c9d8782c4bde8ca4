/*
 * Builds and registers, once each, the shared class descriptions, and supplies the
 * DefineProperties callbacks that store values not described by plain properties. Component()
 * chains to Persistent() as its parent, so asking for it registers both. The callbacks hand the
 * filer a reader and a writer lambda for each value, together with whether it should be written.
 */
#include "stream/TStandardDescriptions.h"

#include "model/TComponent.h"
#include "stream/TClassDescriptions.h"
#include "stream/TReader.h"
#include "stream/TWriter.h"

const TClassDescription* TStandardDescriptions::Persistent()
{
    // A function-local static registers the description on the first call only; every later call
    // returns the same pointer.
    static const TClassDescription* description = TClassDescriptions::Register(TClassDescription("TPersistent"));
    return description;
}

const TClassDescription* TStandardDescriptions::Component()
{
    static const TClassDescription* description = [] {
        TClassDescription d("TComponent", Persistent());
        TPropertyInfo& name = d.AddString(
            "Name", [](TPersistent* p) { return static_cast<TComponent*>(p)->Name(); },
            [](TPersistent* p, const std::string& v) { static_cast<TComponent*>(p)->SetName(v); });
        name.Stored = TPropertyInfo::TStoredRule::Never; // the name travels in the record header
        // Every class built on this description gets the design position callback unless it sets
        // its own.
        d.DefineProperties = &TStandardDescriptions::DefineDesignPosition;
        d.Create = [](TComponent* owner) { return new TComponent(owner); };
        return TClassDescriptions::Register(std::move(d));
    }();
    return description;
}

void TStandardDescriptions::DefineDesignPosition(TPersistent* instance, TFiler& filer)
{
    // Objects that are not TComponent get no defined values here.
    auto* component = dynamic_cast<TComponent*>(instance);
    if (!component)
        return;
    // The value read is cut to 16 bits, so 70000 would come back as 4464; a zero coordinate is not
    // written.
    filer.DefineProperty(
        "Left", [component](TReader& r) { component->SetDesignLeft(static_cast<std::uint16_t>(r.ReadInteger())); },
        [component](TWriter& w) { w.WriteInteger(component->DesignLeft()); }, component->DesignLeft() != 0);
    filer.DefineProperty(
        "Top", [component](TReader& r) { component->SetDesignTop(static_cast<std::uint16_t>(r.ReadInteger())); },
        [component](TWriter& w) { w.WriteInteger(component->DesignTop()); }, component->DesignTop() != 0);
}

void TStandardDescriptions::DefineStrings(TFiler& filer, const std::function<std::vector<std::string>()>& get,
                                          const std::function<void(std::vector<std::string>)>& set)
{
    // The strings are fetched once here, so the writer lambda and the stored condition see the
    // same list.
    const std::vector<std::string> strings = get();
    filer.DefineProperty(
        "Strings",
        [&set](TReader& r) {
            set({});
            // Strings are gathered to the end marker and handed to set in one call; the earlier
            // set({}) empties the list before reading starts.
            std::vector<std::string> read;
            r.ReadListBegin();
            while (!r.EndOfList())
                read.push_back(r.ReadString());
            r.ReadListEnd();
            set(std::move(read));
        },
        [&strings](TWriter& w) {
            w.WriteListBegin();
            for (const std::string& s : strings)
                w.WriteString(s);
            w.WriteListEnd();
        },
        !strings.empty());
}
