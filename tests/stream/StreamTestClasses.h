/*
 * Gives the stream tests one field for each property kind, and registers for each class a
 * description whose lambdas read and write those fields, so the reader and writer reach these
 * objects only through the descriptions. TKinds is the usual root. TChild objects hang under a
 * TKinds or another TChild through Parent and Children; these lists own nothing, and the
 * destructors keep both sides consistent. TKindsFont and TKindsList sit inside TKinds as embedded
 * objects, and the list owns its TKindsItem entries. Every Loaded override appends a name to one
 * process-wide log, so tests clear it before a read and compare the order afterwards.
 */
#pragma once
// Test classes for the stream engine, covering every property kind, embedded objects, a
// collection, references, methods, variants, defined values (ordinary, string list, binary)
// and child rules. Registered once under the names "TKinds", "TKindsFont", "TKindsList",
// "TKindsItem" and "TChild".
#include "model/TComponent.h"
#include "stream/TClassDescriptions.h"
#include "stream/TClassRegistry.h"
#include "stream/TFiler.h"
#include "stream/TMemoryStream.h"
#include "stream/TReader.h"
#include "stream/TStandardDescriptions.h"
#include "stream/TWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Embedded font object, reached by paths such as "Font.Charset". Its description gives Charset,
// Color, Height and Style no default.
class TKindsFont : public TPersistent {
public:
    std::string ClassName() const override { return "TKindsFont"; }
    std::string Name;
    std::int32_t Height = 0;
    std::int32_t Style = 0;
    std::int32_t Charset = 1;
    std::int32_t Color = 0;
};

// Collection entry. Its description gives Value a default of 0 and Text no explicit default.
class TKindsItem : public TPersistent {
public:
    std::string ClassName() const override { return "TKindsItem"; }
    std::int32_t Value = 0;
    std::string Text;
};

// Holds its entries through unique_ptr, so when the description's clear callback empties Items,
// every old entry is destroyed together with anything that still points into it.
class TKindsList : public TPersistent {
public:
    std::string ClassName() const override { return "TKindsList"; }
    std::vector<std::unique_ptr<TKindsItem>> Items;
};

// A child in a tree: children attach themselves to a TKinds or TChild parent.
class TChild : public TComponent {
public:
    using TComponent::TComponent;
    // Defined further down, because it has to look inside TKinds.
    ~TChild() override;
    std::string ClassName() const override { return "TChild"; }
    std::int32_t Number = 0;
    // Set by the description's Attach during a read. It is cleared by the parent's destructor, so
    // a child that outlives its parent never touches a freed list.
    TComponent* Parent = nullptr;
    std::vector<TComponent*> Children; // not owned
    std::vector<std::string> LoadedLog;
    void Loaded() override;
};

class TKinds : public TComponent {
public:
    using TComponent::TComponent;
    // Clears Parent in every TChild still listed. Without this, ~TChild would later erase itself
    // from this already destroyed Children vector.
    ~TKinds() override
    {
        for (TComponent* child : Children)
            if (auto* c = dynamic_cast<TChild*>(child))
                c->Parent = nullptr;
    }
    std::string ClassName() const override { return "TKinds"; }

    std::int32_t Int8 = 0;      // 1 byte signed, default 0
    std::int32_t UInt8 = 0;     // 1 byte unsigned, default 0
    std::int32_t Int16 = 0;     // 2 bytes signed, default 0
    std::int32_t UInt16 = 0;    // 2 bytes unsigned, default 0
    std::int32_t Int32 = 0;     // no default
    std::int32_t Color = 0;     // TColor, no default
    std::int32_t Cursor = 0;    // TCursor, default crDefault
    std::int32_t Char = 'A';    // default 'A'
    std::int32_t Align = 0;     // enumeration, default 0
    bool Flag = true;           // Boolean, default True
    std::int32_t Options = 0;   // set, default empty
    std::int32_t Mask = 0;      // set, no default
    double Ratio = 0;           // float
    double Scale = 0;           // single float
    std::string Caption;
    std::string Secret;         // stored never
    std::string Hint;           // stored when not "skip"
    std::int32_t ReadOnly = 7;  // no setter
    TKindsFont Font;
    TKindsList List;
    // Reference property, filled by name resolution during a read. The local and global reference
    // tests set it, clear it and check it.
    TComponent* Link = nullptr;
    TMethod OnEvent;
    TVariant Value;
    std::vector<std::string> Lines;
    std::vector<std::uint8_t> Data;
    // Order is the child order that reading applies through SetChildOrder and Attach, and that
    // GetChildren hands out.
    std::vector<TComponent*> Children; // not owned
    std::vector<std::string> LoadedLog;
    void Loaded() override;
};

// One list shared by every TKinds and TChild in the process. Loaded appends to it and nothing here
// removes entries, so each test fixture clears it before reading.
inline std::vector<std::string>& GlobalLoadedOrder()
{
    static std::vector<std::string> order;
    return order;
}

// The parent's list is left first, then this object's own children lose their parent pointer.
// Either side can therefore be destroyed first without leaving a dangling entry.
inline TChild::~TChild()
{
    // Leave the parent's list.
    if (auto* k = dynamic_cast<TKinds*>(Parent))
        std::erase(k->Children, this);
    else if (auto* c = dynamic_cast<TChild*>(Parent))
        std::erase(c->Children, this);
    for (TComponent* child : Children)
        if (auto* c = dynamic_cast<TChild*>(child))
            c->Parent = nullptr;
}

// Logs the name, or "#" and Number when the child is unnamed. An unnamed child with Number 2 logs
// "#2", which lets the tests tell unnamed children apart.
inline void TChild::Loaded()
{
    TComponent::Loaded();
    GlobalLoadedOrder().push_back(Name().empty() ? "#" + std::to_string(Number) : Name());
}

// Logs the root's name, or "TKinds" when it has none.
inline void TKinds::Loaded()
{
    TComponent::Loaded();
    GlobalLoadedOrder().push_back(Name().empty() ? "TKinds" : Name());
}

// The click handler published by TKinds.
inline const char* KindsMethodName() { return "HandleEvent"; }

// The function-local static is initialised exactly once, by the lambda, even when called from
// several threads. Every test can call this in SetUp, and the descriptions are registered only on
// the first call.
inline void RegisterStreamTestClasses()
{
    static const bool done = [] {
        // These helpers cast without a check. They assume each callback receives an object of the
        // class its description was registered for.
        auto K = [](TPersistent* p) { return static_cast<TKinds*>(p); };
        {
            // Built on the Persistent base description, so the font carries no component
            // properties such as a name.
            TClassDescription d("TKindsFont", TStandardDescriptions::Persistent());
            auto F = [](TPersistent* p) { return static_cast<TKindsFont*>(p); };
            // One unsigned byte with no default. It is tagged with the type name TFontCharset, and
            // the reader test reads the identifier OEM_CHARSET into this property as 255.
            d.AddInteger("Charset", 1, false, TPropertyInfo::NoDefault, [F](TPersistent* p) { return F(p)->Charset; },
                         [F](TPersistent* p, std::int32_t v) { F(p)->Charset = v; }, "TFontCharset");
            d.AddInteger("Color", 4, true, TPropertyInfo::NoDefault, [F](TPersistent* p) { return F(p)->Color; },
                         [F](TPersistent* p, std::int32_t v) { F(p)->Color = v; }, "TColor");
            d.AddInteger("Height", 4, true, TPropertyInfo::NoDefault, [F](TPersistent* p) { return F(p)->Height; },
                         [F](TPersistent* p, std::int32_t v) { F(p)->Height = v; });
            d.AddString("Name", [F](TPersistent* p) { return F(p)->Name; },
                        [F](TPersistent* p, const std::string& v) { F(p)->Name = v; });
            // Set values are bit masks with bit i for the i-th name, so fsBold|fsUnderline is
            // 0b101.
            d.AddSet("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, TPropertyInfo::NoDefault,
                     [F](TPersistent* p) { return F(p)->Style; }, [F](TPersistent* p, std::int32_t v) { F(p)->Style = v; });
            TClassDescriptions::Register(std::move(d));
        }
        {
            TClassDescription d("TKindsItem", TStandardDescriptions::Persistent());
            auto I = [](TPersistent* p) { return static_cast<TKindsItem*>(p); };
            // Value is a signed 32-bit integer with default 0; Text is a plain string.
            d.AddInteger("Value", 4, true, 0, [I](TPersistent* p) { return I(p)->Value; },
                         [I](TPersistent* p, std::int32_t v) { I(p)->Value = v; });
            d.AddString("Text", [I](TPersistent* p) { return I(p)->Text; },
                        [I](TPersistent* p, const std::string& v) { I(p)->Text = v; });
            TClassDescriptions::Register(std::move(d));
        }
        {
            // Declares no properties, only the four collection callbacks. The reader clears and
            // then adds one item per list it meets, and the Collections test shows that an empty
            // collection leaves the old items alone.
            TClassDescription d("TKindsList", TStandardDescriptions::Persistent());
            auto L = [](TPersistent* p) { return static_cast<TKindsList*>(p); };
            d.CollectionCount = [L](TPersistent* p) { return static_cast<int>(L(p)->Items.size()); };
            // The index maps straight onto Items; CollectionCount gives the range.
            d.CollectionItem = [L](TPersistent* p, int i) { return L(p)->Items[static_cast<std::size_t>(i)].get(); };
            d.CollectionClear = [L](TPersistent* p) { L(p)->Items.clear(); };
            // Appends a new item and returns it, so the reader can fill its properties in place.
            d.CollectionAdd = [L](TPersistent* p) {
                L(p)->Items.push_back(std::make_unique<TKindsItem>());
                return L(p)->Items.back().get();
            };
            TClassDescriptions::Register(std::move(d));
        }
        {
            // Built on the Component description, so a child also has a name and can own
            // components.
            TClassDescription d("TChild", TStandardDescriptions::Component());
            auto C = [](TPersistent* p) { return static_cast<TChild*>(p); };
            d.AddInteger("Number", 4, true, 0, [C](TPersistent* p) { return C(p)->Number; },
                         [C](TPersistent* p, std::int32_t v) { C(p)->Number = v; });
            // This Link has a getter that always yields nullptr and no setter. The reference test
            // builds a derived description, TChildWithLink, that declares Link again with working
            // accessors.
            d.AddObject("Link", "TKinds", [](TPersistent*) { return static_cast<TPersistent*>(nullptr); }, {});
            // Returns a copy of Children, not a reference to it.
            d.GetChildren = [](TComponent* self, TComponent*) { return static_cast<TChild*>(self)->Children; };
            // Sets Parent in every case but appends to a list only for a TKinds or TChild parent.
            // Any other parent gets a child that no list shows.
            d.Attach = [](TComponent* child, TComponent* parent) {
                auto* c = static_cast<TChild*>(child);
                c->Parent = parent;
                if (auto* k = dynamic_cast<TKinds*>(parent))
                    k->Children.push_back(c);
                else if (auto* pc = dynamic_cast<TChild*>(parent))
                    pc->Children.push_back(c);
            };
            d.GetParentComponent = [](TComponent* self) { return static_cast<TChild*>(self)->Parent; };
            // Erases the child, then inserts it at the position clamped to 0..size. Example: [x,
            // holder] with holder moved to 0 gives [x] after the erase and [holder, x] after the
            // insert. A position past the end appends.
            d.SetChildOrder = [](TComponent* self, TComponent* child, int position) {
                auto& list = static_cast<TChild*>(self)->Children;
                std::erase(list, child);
                list.insert(list.begin() + std::clamp<int>(position, 0, static_cast<int>(list.size())), child);
            };
            // Factory the reader calls when the stream names this class. The owner it passes
            // becomes the new child's owner.
            d.Create = [](TComponent* owner) { return new TChild(owner); };
            TClassDescriptions::Register(std::move(d));
            // Makes "TChild" findable by name for reads with no field-class entry, such as a
            // stream whose root record is a TChild.
            TClassRegistry::RegisterClass("TChild");
        }
        // The main description. Every accessor goes through K, and the order of the Add calls is
        // the order in which the properties are declared.
        TClassDescription d("TKinds", TStandardDescriptions::Component());
        // The second and third arguments are byte width and signedness, and a read cuts the value
        // to them. For 200 read into Int8 (1 byte, signed), 200 - 256 = -56. For 0x1FE read into
        // UInt8 (1 byte, unsigned), the low byte 0xFE is kept.
        d.AddInteger("Int8", 1, true, 0, [K](TPersistent* p) { return K(p)->Int8; }, [K](TPersistent* p, std::int32_t v) { K(p)->Int8 = v; });
        d.AddInteger("UInt8", 1, false, 0, [K](TPersistent* p) { return K(p)->UInt8; }, [K](TPersistent* p, std::int32_t v) { K(p)->UInt8 = v; });
        d.AddInteger("Int16", 2, true, 0, [K](TPersistent* p) { return K(p)->Int16; }, [K](TPersistent* p, std::int32_t v) { K(p)->Int16 = v; });
        d.AddInteger("UInt16", 2, false, 0, [K](TPersistent* p) { return K(p)->UInt16; }, [K](TPersistent* p, std::int32_t v) { K(p)->UInt16 = v; });
        // NoDefault marks a property that has no default value, unlike the 0 given to the integers
        // above.
        d.AddInteger("Int32", 4, true, TPropertyInfo::NoDefault, [K](TPersistent* p) { return K(p)->Int32; }, [K](TPersistent* p, std::int32_t v) { K(p)->Int32 = v; });
        // The type name TColor lets the reader accept colour identifiers; the reader test reads
        // CLRED as 0xFF.
        d.AddInteger("Color", 4, true, TPropertyInfo::NoDefault, [K](TPersistent* p) { return K(p)->Color; }, [K](TPersistent* p, std::int32_t v) { K(p)->Color = v; }, "TColor");
        d.AddInteger("Cursor", 2, true, 0, [K](TPersistent* p) { return K(p)->Cursor; }, [K](TPersistent* p, std::int32_t v) { K(p)->Cursor = v; }, "TCursor");
        {
            // Built by hand as a TPropertyInfo of kind tkChar with default 'A'. A read needs a
            // one-byte string here; a two-byte one is refused.
            TPropertyInfo c;
            c.Name = "Char";
            c.Kind = TTypeKind::tkChar;
            c.Default = 'A';
            c.GetOrd = [K](TPersistent* p) { return K(p)->Char; };
            c.SetOrd = [K](TPersistent* p, std::int32_t v) { K(p)->Char = v; };
            d.AddProperty(c);
        }
        // Names are matched without regard to case, so ALBOTTOM reads as 2. An unknown name such
        // as alLeft raises an error.
        d.AddEnumeration("Align", {"alNone", "alTop", "alBottom"}, 0, [K](TPersistent* p) { return K(p)->Align; }, [K](TPersistent* p, std::int32_t v) { K(p)->Align = v; });
        d.AddBoolean("Flag", true, [K](TPersistent* p) { return K(p)->Flag; }, [K](TPersistent* p, bool v) { K(p)->Flag = v; });
        // Bit i stands for the i-th name. The elements "OPC" and "opA" read as bits 2 and 0, which
        // is 0b101.
        d.AddSet("Options", {"opA", "opB", "opC"}, 0, [K](TPersistent* p) { return K(p)->Options; }, [K](TPersistent* p, std::int32_t v) { K(p)->Options = v; });
        d.AddSet("Mask", {"mkX", "mkY"}, TPropertyInfo::NoDefault, [K](TPersistent* p) { return K(p)->Mask; }, [K](TPersistent* p, std::int32_t v) { K(p)->Mask = v; });
        {
            // One TPropertyInfo serves both floats. Scale differs only in name, accessors and the
            // single-precision FloatType, under which a read of 0.1 gives float(0.1) widened back
            // to double.
            TPropertyInfo f;
            f.Name = "Ratio";
            f.Kind = TTypeKind::tkFloat;
            f.GetFloat = [K](TPersistent* p) { return K(p)->Ratio; };
            f.SetFloat = [K](TPersistent* p, double v) { K(p)->Ratio = v; };
            d.AddProperty(f);
            f.Name = "Scale";
            f.FloatType = TPropertyInfo::TFloatType::ftSingle;
            f.GetFloat = [K](TPersistent* p) { return K(p)->Scale; };
            f.SetFloat = [K](TPersistent* p, double v) { K(p)->Scale = v; };
            d.AddProperty(f);
        }
        d.AddString("Caption", [K](TPersistent* p) { return K(p)->Caption; }, [K](TPersistent* p, const std::string& v) { K(p)->Caption = v; });
        // Stored is set on the reference that AddString returns, so Secret is never written.
        d.AddString("Secret", [K](TPersistent* p) { return K(p)->Secret; }, [K](TPersistent* p, const std::string& v) { K(p)->Secret = v; })
            .Stored = TPropertyInfo::TStoredRule::Never;
        {
            // Stored only through the test below: Hint is written unless it equals "skip".
            TPropertyInfo& hint = d.AddString("Hint", [K](TPersistent* p) { return K(p)->Hint; }, [K](TPersistent* p, const std::string& v) { K(p)->Hint = v; });
            hint.Stored = TPropertyInfo::TStoredRule::Test;
            hint.StoredTest = [K](TPersistent* p) { return K(p)->Hint != "skip"; };
        }
        // No setter is given, so a read of ReadOnly raises "Property ReadOnly is read-only".
        d.AddInteger("ReadOnly", 4, true, 0, [K](TPersistent* p) { return K(p)->ReadOnly; }, {});
        // The getters return the embedded members and the setters do nothing. A read therefore
        // fills Font and List in place through paths, and never swaps the objects.
        d.AddObject("Font", "", [K](TPersistent* p) { return static_cast<TPersistent*>(&K(p)->Font); }, [](TPersistent*, TPersistent*) {});
        d.AddObject("List", "", [K](TPersistent* p) { return static_cast<TPersistent*>(&K(p)->List); }, [](TPersistent*, TPersistent*) {});
        // Reference typed TComponent. The setter casts the resolved object back to TComponent*.
        d.AddObject("Link", "TComponent", [K](TPersistent* p) { return static_cast<TPersistent*>(K(p)->Link); },
                    [K](TPersistent* p, TPersistent* v) { K(p)->Link = static_cast<TComponent*>(v); });
        {
            // Method property. The reader binds an identifier to an entry of d.Methods with the
            // root as data, and "nil" clears it.
            TPropertyInfo m;
            m.Name = "OnEvent";
            m.Kind = TTypeKind::tkMethod;
            m.GetMethod = [K](TPersistent* p) { return K(p)->OnEvent; };
            m.SetMethod = [K](TPersistent* p, const TMethod& v) { K(p)->OnEvent = v; };
            d.AddProperty(m);
            TPropertyInfo v;
            v.Name = "Value";
            v.Kind = TTypeKind::tkVariant;
            v.GetVariant = [K](TPersistent* p) { return K(p)->Value; };
            v.SetVariant = [K](TPersistent* p, const TVariant& x) { K(p)->Value = x; };
            d.AddProperty(v);
            // tkInt64 with no accessors at all. Reading it raises "Property Big cannot be read
            // from a stream".
            TPropertyInfo big;
            big.Name = "Big";
            big.Kind = TTypeKind::tkInt64;
            d.AddProperty(big);
        }
        // Adds properties that no field declares, in this order: the design position, the string
        // list, then the binary Data. The last argument writes Data only when it holds bytes.
        d.DefineProperties = [K](TPersistent* p, TFiler& filer) {
            // Left and Top pack into DesignInfo: Left 0x12345 keeps its low 16 bits, 0x2345, and
            // Top 7 goes in the high half, giving 0x00072345.
            TStandardDescriptions::DefineDesignPosition(p, filer);
            // A read replaces Lines as a whole, so a list preset to {"old"} and read with {"a"}
            // ends as {"a"}.
            TStandardDescriptions::DefineStrings(
                filer, [K, p] { return K(p)->Lines; }, [K, p](std::vector<std::string> v) { K(p)->Lines = std::move(v); });
            filer.DefineBinaryProperty(
                "Data",
                [K, p](TFiler::TBinaryValue& value) { K(p)->Data = value.Bytes; },
                [K, p](TStream& s) { s.WriteBuffer(K(p)->Data.data(), static_cast<std::int64_t>(K(p)->Data.size())); },
                !K(p)->Data.empty());
        };
        d.GetChildren = [](TComponent* self, TComponent*) { return static_cast<TKinds*>(self)->Children; };
        // Same clamped erase-and-insert as TChild's, applied to the root's Children.
        d.SetChildOrder = [](TComponent* self, TComponent* child, int position) {
            auto& list = static_cast<TKinds*>(self)->Children;
            std::erase(list, child);
            list.insert(list.begin() + std::clamp<int>(position, 0, static_cast<int>(list.size())), child);
        };
        // Lets the reader find the class TChild for children of this root without a registry
        // lookup; the class name is matched without regard to case.
        d.FieldClasses = {"TChild"};
        // The only method name that OnEvent accepts. "handleevent" binds to it, while N1Click
        // raises "Method N1Click not found".
        d.Methods = {{KindsMethodName(), {}}};
        // Used when ReadComponent gets no root: the reader creates the root from the class named
        // in the stream, with no owner.
        d.Create = [](TComponent* owner) { return new TKinds(owner); };
        TClassDescriptions::Register(std::move(d));
        // Makes "TKinds" findable by name, so a read with a null root can create it.
        TClassRegistry::RegisterClass("TKinds");
        return true;
    }();
    (void)done;
}

// Bytes helpers.
inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    // Each int is cut to its low 8 bits, so 0xDE stays 0xDE and 256 would give 0.
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    // Joins the parts in order into one vector.
    std::vector<std::uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A short string as the format stores it.
inline std::vector<std::uint8_t> Str(const std::string& text)
{
    // One length byte followed by the bytes of the text: "ab" gives {2, 'a', 'b'}. The text must
    // be shorter than 256 bytes to fit the length byte.
    std::vector<std::uint8_t> out(text.size() + 1);
    out[0] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i + 1] = static_cast<std::uint8_t>(text[i]);
    return out;
}

inline std::vector<std::uint8_t> WriteToBytes(TComponent* root)
{
    // Writes the whole component through the stream's writer and hands back the bytes collected.
    TMemoryStream stream;
    stream.WriteComponent(root);
    return stream.TakeBytes();
}
