/*
 * Answers the configuration view's questions from a Configuration value and a catalogue instead of
 * from store rows. Folders are looked up by the key PathKey gives, so every key passed in must
 * already be in that form. Parselet answers combine the configuration's explicit settings with the
 * catalogue's defaults.
 */
#include "reference/rovoapi/configanswers.h"

namespace sorvik::rovo {

std::vector<QString> ConfigAnswers::SearchAreas() const
{
    std::vector<QString> paths;
    for (const SearchArea &area : m_configuration.areas)
        paths.push_back(area.path);
    return paths;
}

// Linear search over the search areas in their order; the first area whose path key equals key
// wins.
const SearchArea *ConfigAnswers::FindArea(const QString &key) const
{
    for (const SearchArea &area : m_configuration.areas) {
        if (PathKey(area.path) == key)
            return &area;
    }
    return nullptr;
}

std::optional<std::vector<QString>> ConfigAnswers::ExcludedFolders(const QString &areaKey) const
{
    const SearchArea *area = FindArea(areaKey);
    if (!area)
        return std::nullopt;
    std::vector<QString> paths;
    for (const Folder &folder : area->excluded)
        paths.push_back(folder.path);
    return paths;
}

// Each area is tested before its own excluded folders, so a key that names a search area always
// yields that area and never an excluded folder with the same key.
const Folder *ConfigAnswers::FindFolder(const QString &key) const
{
    for (const SearchArea &area : m_configuration.areas) {
        if (PathKey(area.path) == key)
            return &area;
        for (const Folder &folder : area.excluded) {
            if (PathKey(folder.path) == key)
                return &folder;
        }
    }
    return nullptr;
}

bool ConfigAnswers::IsSearchArea(const QString &key) const
{
    return FindArea(key) != nullptr;
}

// A key counts as excluded only when it matches some folder and no search area has that key.
bool ConfigAnswers::IsExcludedFolder(const QString &key) const
{
    const Folder *folder = FindFolder(key);
    return folder && !FindArea(key);
}

// An explicit setting, matched by case-folded name, wins over the catalogue's default; with no
// setting the default is the answer.
bool ConfigAnswers::IsActive(const ParseletInfo &parselet) const
{
    for (const ParseletSetting &setting : m_configuration.parselets) {
        if (Key(setting.name) == Key(parselet.name))
            return setting.active;
    }
    return parselet.ActiveByDefault();
}

// Entries whose extension folds to the same key are joined in their stored order into one explicit
// order before the catalogue ranks the Parselets.
std::vector<QString> ConfigAnswers::ExtensionParselets(const QString &extensionKey) const
{
    std::vector<QString> explicitOrder;
    for (const ExtensionPriority &priority : m_configuration.priorities) {
        if (Key(priority.extension) == extensionKey)
            explicitOrder.insert(explicitOrder.end(), priority.parselets.begin(), priority.parselets.end());
    }
    std::vector<QString> names;
    for (const ParseletInfo *parselet : rovo::ExtensionParselets(m_catalogue, extensionKey, explicitOrder,
                                                                 [this](const ParseletInfo &p) { return IsActive(p); }))
        names.push_back(parselet->name);
    return names;
}

} // namespace sorvik::rovo
