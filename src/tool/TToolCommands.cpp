/*
 * Keeps commands in a name-ordered map created on first use, so Registration objects constructed
 * during static initialisation find it ready; a repeated name replaces the earlier entry.
 */
#include "tool/TToolCommands.h"

std::map<std::string, TToolCommands::Command>& TToolCommands::All()
{
    static std::map<std::string, Command> commands;
    return commands;
}

TToolCommands::Registration::Registration(const std::string& name, const std::string& summary, Handler run)
{
    All()[name] = Command{summary, std::move(run)};
}
