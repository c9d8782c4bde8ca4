// Fuzzes the design check: any bytes read as a menu file and as a project file by the lint
// reader, then checked alone and paired. Reading may refuse the bytes with the reader's errors;
// the check must take whatever was read, and every finding must name its rule and have a line.
#include "base/Exception.h"
#include "lint/TDesignChecker.h"
#include "lint/TLintFileReader.h"
#include "stream/TMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

void CheckFindings(const std::vector<TLintFinding>& findings)
{
    for (const TLintFinding& finding : findings)
        if (!TDesignChecker::IsRule(finding.Id) || finding.Message.empty() || finding.Line().empty())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::optional<TLintTree> menu, outline;
    try {
        TMemoryStream stream(bytes);
        menu = TLintFileReader::ReadMenu(stream);
    } catch (const Exception&) {
    }
    try {
        TMemoryStream stream(bytes);
        outline = TLintFileReader::ReadProject(stream);
    } catch (const Exception&) {
    }
    if (menu)
        CheckFindings(TDesignChecker::Check(&*menu, nullptr));
    if (outline)
        CheckFindings(TDesignChecker::Check(nullptr, &*outline));
    if (menu && outline)
        CheckFindings(TDesignChecker::Check(&*menu, &*outline));
    return 0;
}
