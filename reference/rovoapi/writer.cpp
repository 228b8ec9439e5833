/*
 * Edits the stored search configuration in a database through ConfigWriter. One folders table
 * holds two kinds of row. A search area has a NULL area_id, a position and an alias_key. An
 * excluded folder has area_id set to the id of its owning area and a NULL alias_key. Each edit
 * looks rows up through Find by path key and calls Bad with a status before writing anything.
 * Parselet state and per-extension Parselet ranks are stored in two further tables and are checked
 * against a Catalogue that is fetched once. Replace rebuilds everything through the same edit
 * methods. Finish then checks the rules that no single edit checks: areas must not nest, and each
 * excluded folder must lie strictly inside its own area.
 */
#include "reference/rovoapi/writer.h"

#include "reference/libsupport/refobject.h"
#include "reference/rovoapi/failure.h"
#include "reference/rovoapi/store.h"

#include <algorithm>

namespace sorvik::rovo {

namespace status = cv::rovo::status;

// Checks every prefix in area_policy and refuses when either the server path or the client path
// lies inside one of them. An empty table allows every path.
std::int32_t AreaPolicy(Db &db, const QString &path, const QString &clientPath)
{
    Statement select(db, "SELECT prefix FROM area_policy");
    while (select.Step()) {
        const QString prefix = select.Text(0);
        if (IsInside(path, prefix) || IsInside(clientPath, prefix))
            return cv::rovo::kAreaNotAllowed;
    }
    return cv::rovo::kAreaAllowed;
}

// Matches on PathKey(path) rather than the raw text, so two spellings with the same key name the
// same row. The row's area stays empty for a search area and holds the owning area's id for an
// excluded folder.
std::optional<ConfigWriter::Row> ConfigWriter::Find(const QString &path)
{
    Statement select(m_db, "SELECT id, area_id, path FROM folders WHERE path_key = ?");
    select.Bind(1, PathKey(path));
    if (!select.Step())
        return std::nullopt;
    // The path is the stored spelling, which can differ from the argument.
    Row row{select.Int(0), std::nullopt, select.Text(2)};
    if (!select.IsNull(1))
        row.area = select.Int(1);
    return row;
}

const CatalogueInfo &ConfigWriter::Catalogue()
{
    // m_catalogueSource runs only while nothing is cached, so later calls reuse the first result.
    if (!m_catalogue)
        m_catalogue = m_catalogueSource();
    return *m_catalogue;
}

void ConfigWriter::CheckPolicy(const QString &path, const QString &clientPath)
{
    if (AreaPolicy(m_db, path, clientPath) == cv::rovo::kAreaNotAllowed)
        Bad(status::NotAllowed, QStringLiteral("the policy of this Sorvik forbids a search area at %1").arg(path));
}

void ConfigWriter::AddArea(const Folder &area)
{
    // A path taken by either kind of row conflicts.
    if (Find(area.path))
        Bad(status::Conflict, QStringLiteral("%1 is already a search area or an excluded folder").arg(area.path));
    // Excluded folders store a NULL alias_key, so only search areas can hold an alias that blocks
    // this one.
    Statement alias(m_db, "SELECT path FROM folders WHERE alias_key = ?");
    alias.Bind(1, Key(area.alias));
    if (alias.Step())
        Bad(status::Conflict,
            QStringLiteral("the alias \"%1\" is already used by the search area %2").arg(area.alias, alias.Text(0)));
    CheckPolicy(area.path, area.clientPath);
    // The new area goes after every existing area. With positions 0, 1 and 2 it gets 3; with no
    // areas, coalesce yields -1 and it gets 0.
    Statement insert(m_db, "INSERT INTO folders(path_key, path, client_path, alias, alias_key, tag, area_id, position) "
                           "VALUES (?, ?, ?, ?, ?, ?, NULL, "
                           "(SELECT coalesce(max(position), -1) + 1 FROM folders WHERE area_id IS NULL))");
    insert.Bind(1, PathKey(area.path)).Bind(2, area.path).Bind(3, area.clientPath).Bind(4, area.alias);
    insert.Bind(5, Key(area.alias)).Bind(6, area.tag).Run();
}

void ConfigWriter::AddExcluded(const Folder &folder)
{
    if (Find(folder.path))
        Bad(status::Conflict, QStringLiteral("%1 is already a search area or an excluded folder").arg(folder.path));
    // The innermost search area that contains the folder owns it. Only the
    // folder's enclosing folders can be that area: a look-up each, however
    // many search areas there are.
    std::optional<std::int64_t> owner;
    // Prepared once and reset for each enclosing folder. The first enclosing folder, in the order
    // EnclosingFolders gives, that is a search area and that IsInside confirms becomes the owner.
    Statement area(m_db, "SELECT id, path FROM folders WHERE path_key = ? AND area_id IS NULL");
    for (const QString &enclosing : EnclosingFolders(folder.path)) {
        area.Reset();
        area.Bind(1, PathKey(enclosing));
        if (area.Step() && IsInside(folder.path, area.Text(1))) {
            owner = area.Int(0);
            break;
        }
    }
    if (!owner)
        Bad(status::NotFound, QStringLiteral("the excluded folder %1 lies in no search area").arg(folder.path));
    // alias_key is NULL, so this folder never takes part in alias checks. position is not set for
    // excluded folders.
    Statement insert(m_db, "INSERT INTO folders(path_key, path, client_path, alias, alias_key, tag, area_id) "
                           "VALUES (?, ?, ?, ?, NULL, ?, ?)");
    insert.Bind(1, PathKey(folder.path)).Bind(2, folder.path).Bind(3, folder.clientPath).Bind(4, folder.alias);
    insert.Bind(5, folder.tag).Bind(6, *owner).Run();
}

void ConfigWriter::RemoveFolder(const QString &path, std::int32_t flags)
{
    const std::optional<Row> row = Find(path);
    if (!row)
        Bad(status::NotFound, QStringLiteral("%1 is neither a search area nor an excluded folder").arg(path));
    // The excluded-folder count is checked only when removing a search area with flags 0. Any
    // nonzero flags skip the check, and the statement below deletes this row only.
    if (!row->area && flags == 0) {
        Statement children(m_db, "SELECT count(*) FROM folders WHERE area_id = ?");
        children.Bind(1, row->id);
        if (children.Step() && children.Int(0) != 0)
            Bad(status::Conflict, QStringLiteral("the search area %1 still has excluded folders").arg(path));
    }
    Statement remove(m_db, "DELETE FROM folders WHERE id = ?");
    remove.Bind(1, row->id).Run();
}

void ConfigWriter::UpdateFolder(const QString &path, const QString &clientPath, const QString &alias, bool isArea)
{
    const std::optional<Row> row = Find(path);
    // An area row has no area value. Asking for an area (isArea true) and finding an excluded
    // folder (area set) gives true == true, which is reported as NotFound. The reverse case is
    // caught the same way.
    if (!row || row->area.has_value() == isArea)
        Bad(status::NotFound,
            QStringLiteral("%1 is not %2")
                .arg(path, isArea ? QStringLiteral("a search area") : QStringLiteral("an excluded folder")));
    if (isArea) {
        // Leaving out the row's own id lets an area keep its current alias.
        Statement other(m_db, "SELECT path FROM folders WHERE alias_key = ? AND id <> ?");
        other.Bind(1, Key(alias)).Bind(2, row->id);
        if (other.Step())
            Bad(status::Conflict,
                QStringLiteral("the alias \"%1\" is already used by the search area %2").arg(alias, other.Text(0)));
        // The stored path is checked together with the new client path.
        CheckPolicy(row->path, clientPath);
    }
    Statement update(m_db, "UPDATE folders SET client_path = ?, alias = ?, "
                           "alias_key = CASE WHEN area_id IS NULL THEN ? END WHERE id = ?");
    update.Bind(1, clientPath).Bind(2, alias).Bind(3, Key(alias)).Bind(4, row->id).Run();
}

void ConfigWriter::MoveFolder(const QString &oldPath, const QString &clientPath, const QString &newPath)
{
    const std::optional<Row> row = Find(oldPath);
    if (!row)
        Bad(status::NotFound, QStringLiteral("%1 is neither a search area nor an excluded folder").arg(oldPath));
    const std::optional<Row> target = Find(newPath);
    // Moving onto the row's own key, for example a spelling change only, is allowed.
    if (target && target->id != row->id)
        Bad(status::Conflict, QStringLiteral("%1 is already a search area or an excluded folder").arg(newPath));
    // Only search areas are subject to the area policy.
    if (!row->area)
        CheckPolicy(newPath, clientPath);
    Statement update(m_db, "UPDATE folders SET path_key = ?, path = ?, "
                           "client_path = CASE WHEN ? = '' THEN client_path ELSE ? END WHERE id = ?");
    update.Bind(1, PathKey(newPath)).Bind(2, newPath).Bind(3, clientPath).Bind(4, clientPath).Bind(5, row->id).Run();
}

// The listed areas come first, in the given order. The remaining areas follow in their current
// order, and all positions are renumbered from 0. With A at 0, B at 1, C at 2 and paths [C], the
// result is C at 0, A at 1, B at 2.
void ConfigWriter::SetAreaOrder(const std::vector<QString> &paths)
{
    std::vector<std::int64_t> order;
    for (const QString &path : paths) {
        const std::optional<Row> row = Find(path);
        if (!row || row->area)
            Bad(status::NotFound, QStringLiteral("%1 is not a search area").arg(path));
        order.push_back(row->id);
    }
    // Ordering by id after position keeps equal positions in a fixed order.
    Statement rest(m_db, "SELECT id FROM folders WHERE area_id IS NULL ORDER BY position, id");
    while (rest.Step()) {
        if (std::find(order.begin(), order.end(), rest.Int(0)) == order.end())
            order.push_back(rest.Int(0));
    }
    Statement update(m_db, "UPDATE folders SET position = ? WHERE id = ?");
    for (std::size_t i = 0; i < order.size(); ++i) {
        update.Bind(1, std::int64_t(i)).Bind(2, order[i]).Run();
        // Reset lets the prepared statement be bound and run again for the next id.
        update.Reset();
    }
}

void ConfigWriter::SetParseletActive(const QString &name, bool active)
{
    // Require is given NotFound as the status for an unknown name. The name is stored as the
    // catalogue spells it.
    const ParseletInfo &parselet = Catalogue().Require(name, status::NotFound);
    // OR REPLACE keeps a single row per name_key, so repeated calls overwrite the active flag.
    Statement write(m_db, "INSERT OR REPLACE INTO parselets(name_key, name, active) VALUES (?, ?, ?)");
    write.Bind(1, Key(parselet.name)).Bind(2, parselet.name).Bind(3, std::int64_t(active ? 1 : 0)).Run();
}

void ConfigWriter::SetExtensionParselets(const QString &extension, const std::vector<QString> &names)
{
    // The same key is stored in the table and passed to Reads.
    const QString key = Key(extension);
    // The extension's whole list is replaced. Rank 0 is the first Parselet in names.
    Statement clear(m_db, "DELETE FROM extension_priorities WHERE extension = ?");
    clear.Bind(1, key).Run();
    Statement insert(m_db, "INSERT INTO extension_priorities(extension, rank, parselet) VALUES (?, ?, ?)");
    for (std::size_t rank = 0; rank < names.size(); ++rank) {
        const ParseletInfo &parselet = Catalogue().Require(names[rank], status::NotFound);
        // Each named Parselet must read the extension, or the call ends with InvalidArgument.
        if (!parselet.Reads(key))
            Bad(status::InvalidArgument,
                QStringLiteral("the Parselet %1 does not read *.%2").arg(parselet.name, extension));
        insert.Bind(1, key).Bind(2, std::int64_t(rank)).Bind(3, parselet.name).Run();
        insert.Reset();
    }
}

void ConfigWriter::Request(const QString &kind, const QString &argument)
{
    AddRequest(m_db, kind, argument);
}

void ConfigWriter::Replace(const Configuration &configuration)
{
    // Every folder, Parselet and priority row is cleared first, so the configuration fully
    // replaces what was stored.
    m_db.Exec("DELETE FROM folders");
    m_db.Exec("DELETE FROM parselets");
    m_db.Exec("DELETE FROM extension_priorities");
    // Each area is added before its excluded folders, because AddExcluded looks for the owning
    // area among the stored rows.
    for (const SearchArea &area : configuration.areas) {
        AddArea(area);
        for (const Folder &folder : area.excluded)
            AddExcluded(folder);
    }
    // Settings, Parselet states and priorities are written after the folders, in that order.
    WriteSettings(m_db, configuration.settings);
    for (const ParseletSetting &parselet : configuration.parselets)
        SetParseletActive(parselet.name, parselet.active);
    for (const ExtensionPriority &priority : configuration.priorities)
        SetExtensionParselets(priority.extension, priority.parselets);
}

void ConfigWriter::Finish()
{
    // A search area inside another: in the sorted containment keys a key
    // that starts with another one follows it, or follows a key that also
    // starts with it, so comparing neighbours finds every nesting.
    std::vector<std::pair<QString, QString>> areas; // containment key, path
    // Only search areas are collected here. Excluded folders are checked below.
    Statement select(m_db, "SELECT path FROM folders WHERE area_id IS NULL");
    while (select.Step()) {
        const QString path = select.Text(0);
        areas.emplace_back(ContainmentKey(path), path);
    }
    std::sort(areas.begin(), areas.end());
    for (std::size_t i = 1; i < areas.size(); ++i) {
        // Only neighbours are compared, and the conflict names the inner area first.
        if (areas[i].first.startsWith(areas[i - 1].first))
            Bad(status::Conflict, QStringLiteral("the search area %1 lies inside the search area %2")
                                      .arg(areas[i].second, areas[i - 1].second));
    }
    // The join pairs each excluded folder with the area its area_id points to.
    Statement excluded(m_db, "SELECT e.path, a.path FROM folders e JOIN folders a ON e.area_id = a.id");
    while (excluded.Step()) {
        const QString folder = excluded.Text(0), area = excluded.Text(1);
        // A folder outside its area, or one with the same key as its area, is a conflict.
        if (!IsInside(folder, area) || PathKey(folder) == PathKey(area))
            Bad(status::Conflict,
                QStringLiteral("the excluded folder %1 does not lie inside its search area %2").arg(folder, area));
    }
}

} // namespace sorvik::rovo
