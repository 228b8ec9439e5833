#pragma once

// The Advanced page of the properties dialog: where the server keeps its
// index (a move is checked against the free space at the new place first),
// the query time-out, and the browse and connection time-out of
// CAdvancedDlg. The time-outs reach the running server after the commit.

#include "pages/advanceddlg.h"

#include <QString>

#include <functional>
#include <optional>

namespace pages {

class CMySKAdvancedDlg final : public CAdvancedDlg
{
    Q_OBJECT

public:
    static constexpr std::uint32_t kDefaultQueryTimeout = 20;
    static constexpr qsizetype kMaxIndexPathLength = 200;

    // The bytes free for this user on the volume of a path, or nothing.
    using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const QString &path)>;

    CMySKAdvancedDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                     cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent = nullptr);

    std::int32_t Reload() override;
    // Also refuses a query time-out out of range; failures of the editor to
    // record the index location or the query time-out go to the dialog,
    // which reports them.
    bool SavePage() override;
    bool CanLeavePage() override;
    void AfterCommit(cv::rovo::ISorvik *sorvik) override;

    // The browse button: asks, lets the user choose a folder, and takes it
    // when it is short enough and its volume has room for the index.
    void OnChooseIndexLocation();
    const QString &IndexLocation() const { return m_location; }
    void SetFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }

    bool OnInitDialog() override;

protected:
    bool DataExchange(bool save) override;

private:
    bool HasRoomForTheIndex(const QString &folder);

    IntegerInput m_loadedQuery;
    IntegerInput m_query;
    QString m_loadedLocation;
    QString m_location;
    FreeSpaceQuery m_freeSpace;
};

} // namespace pages
