#pragma once
// Name comparisons (class, property, component and identifier names in the model, the stream
// engine and the design check): letter case of ASCII letters is ignored, every other
// byte compares as it is.
#include <string>
#include <string_view>

class TNameText {
public:
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    static bool Same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return false;
        return true;
    }

    static std::string Key(std::string_view text)
    {
        std::string key(text);
        for (char& c : key)
            c = Lower(c);
        return key;
    }
};
