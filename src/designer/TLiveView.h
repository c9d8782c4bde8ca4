#pragma once
// The live view: a tool window beside the main window that always shows the design's menu as the
// plug-in pops it up, drawn with the preview's own layout and painter: the first level and the
// cascade of submenus down to the selected item, which is highlighted, each submenu beside the
// row that opens it. Hidden items, which a popup leaves out, are drawn faded with a dashed
// outline, and greyed items on the way to the selected item open their submenus, which a popup
// does not, so that every item can be seen and chosen. An empty design shows "No items"; the
// status line tells where the picture differs from the popup.
//
// The view owns no design: its source tells it, each time it is refreshed, which menu to draw,
// which item is selected and whether editing is allowed. A click on an item reports the item
// (ItemChosen); a double-click or F2 edits the selected item's caption in place, with the caption
// field's limits (255 bytes in the code page), and Return reports the new caption
// (CaptionEdited), Escape cancels.
#include "preview/PopupCascade.h"
#include "preview/PopupEntry.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPainter;
class QScrollArea;
class QTimer;
class TAnsiCodec;
class TLiveViewPicture;
class TMenuItem;
class TPopupMenu;

class TLiveView : public QWidget {
    Q_OBJECT
public:
    struct TSource {
        const TPopupMenu* Menu = nullptr;
        const TMenuItem* Selected = nullptr; // the selected node's item; nullptr when it has none
        bool SelectedIsNode = false; // a node below the top level is selected (it may have no item)
        bool ReadOnly = false; // Menu mode
    };

    TLiveView(const TAnsiCodec& codec, std::function<TSource()> source, QWidget* parent);

    // The design has changed: draw it again once the event loop is back (at most once for many
    // changes in a row). Nothing while the window is hidden; showing it draws at once.
    void ScheduleRefresh();
    // Draws the source's menu now.
    void Refresh();
    bool RefreshPending() const;

    // What the view shows: the whole cascade as the label draws it, drawn afresh into an image
    // when asked (a null image for "No items"), and the status line.
    QImage Picture() const;
    QString Status() const;
    // The item drawn at a point of the picture; nullptr for none.
    TMenuItem* ItemAt(QPoint picturePoint) const;
    // Where an item is drawn in the picture; empty when it is not.
    QRect RectOf(const TMenuItem* item) const;

    // Starts editing the selected item's caption in place; false when there is nothing to edit
    // (no item selected, a top-level marker, Menu mode).
    bool EditSelected();
    // The in-place caption editor while it is open, else nullptr.
    QLineEdit* Editor() const;

    TLiveViewPicture* PictureLabel = nullptr; // also what a screen reader reads as the menu
    QLabel* l_Status = nullptr;

signals:
    void ItemChosen(TMenuItem* item);
    void CaptionEdited(const QString& caption);
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TShownItem {
        TMenuItem* Item = nullptr;
        QRect Rect; // in picture coordinates
        bool Hidden = false;
    };

    void CloseEditor(bool commit);
    // Paints the cascade and the marks of its hidden items; a clip rectangle (picture
    // coordinates) leaves out the rows wholly outside it, a null one paints everything.
    void PaintPicture(QPainter& painter, const QRect& clip) const;

    const TAnsiCodec& FCodec;
    std::function<TSource()> FSource;
    QScrollArea* FScroll = nullptr;
    QTimer* FRefreshTimer = nullptr;
    QLineEdit* FEditor = nullptr;
    // The cascade last laid out, kept for the paint events until the next refresh, with the
    // entries it points into (declared first, so that they outlive it) and the font it was laid
    // out in.
    std::shared_ptr<const std::vector<PopupEntry>> FEntries;
    std::optional<PopupCascade> FCascade;
    QFont FFont;
    std::vector<TShownItem> FShown;
    const TMenuItem* FSelected = nullptr;
    bool FReadOnly = false;
};
