#pragma once

#include "ui/IFunWidget.h"

#include <QMap>
#include <QModelIndex>
#include <QString>

class QStandardItemModel;
class SampleInfoAccess;
class Ui_ReviewWidget;

// The history screen (screen 2): the stored results, newest first, eight to a page, with the sample query, the
// curves of a selected row and the export of the database file to a USB stick. One object for the life of the
// process, hidden when left, so that a dialog it opens finds it as it was.
//
// Its access object carries the listing's state that the query dialogs share: the filter flag, the stored
// filter, the rows of the current page and the listing count.
class ReviewWidget : public IFunWidget
{
    Q_OBJECT
public:
    static constexpr int PageRows = 8;

    static ReviewWidget *GetInstance();
    ~ReviewWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;
    void httpRequestEvent(int event, QVariant value) override;

    void updateselect(QModelIndex index);
    void on_btn_upPage_clicked();
    void on_btn_downPage_clicked();
    void on_btnQuery_clicked();
    void on_btnExport_clicked();
    void on_btnDel_clicked();
    void on_btnCurve_clicked();
    void on_btnReport1_clicked();
    void on_btnupload_clicked();

private:
    ReviewWidget();

    void initTable();
    // Counts the listing again (all finished rows while no filter is set), then shows the page.
    void updateTable();
    // Shows the page at the offset with the listing count as it stands. Paging only moves through the listing:
    // its rows change only by this screen's own delete, which counts again, and counting all finished rows
    // scans the table, far too slow for a page turn at 50,000 rows.
    void showPage();
    void updateTestNum();
    void updateBtnEnable();
    void updatePageInfo();

    // The key of the first selected filled row, empty when none is selected.
    QString selectedKey() const;

    Ui_ReviewWidget *ui;
    QStandardItemModel *m_model;
    SampleInfoAccess *m_pModelAcs;

    int m_offset = 0;      // listing position of table row 0
    int m_lastOffset = 0;  // offset of the last page
    int m_pageCount = 0;
    int m_testNum = 0;     // runs in the listing
    QMap<int, QString> m_rowKeys;

    static ReviewWidget *m_pInstance;
};
