/*
 * Checks how the sample export dialog treats the key list it receives through the history screen's
 * switchDialogWidget signal. An empty list makes it close at once with one critical line and
 * leaves the screen showing. A filled list is kept in m_keyList and logged, and the dialog stays
 * open without child widgets.
 */
#include "ReviewScreenFixture.h"

#include "results/SampleExportDlg.h"

class TestSampleExportDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyListClosesAtOnce()
    {
        ReviewScreenFixture f;
        f.open();
        emit f.screen()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_EXPORT, QStringList());
        f.flushDeletes();
        QVERIFY(!f.window->currentDialogWidget());
        QVERIFY(f.screen()->isVisible());
        QCOMPARE(ReviewScreenFixture::criticals(), QStringList{"ERR: m_keyList.isEmpty!"});
    }

    // With keys it logs them together and stays open, empty, until the back button closes it.
    void keysAreLoggedAndTheDialogStays()
    {
        ReviewScreenFixture f;
        f.open();
        // Emptied after the screen has opened, so that the lines collected below can only come
        // from opening the dialog.
        capturedDebug().clear();
        const QStringList keys{"20240305001", "20240305002"};
        emit f.screen()->switchDialogWidget(IDialogWidget::DLG_SAMPLE_EXPORT, keys);
        auto *dlg = qobject_cast<SampleExportDlg *>(f.window->currentDialogWidget());
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->m_keyList, keys);
        QCOMPARE(dlg->size(), QSize(800, 380));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Form"));
        QVERIFY(dlg->findChildren<QWidget *>().isEmpty());
        QStringList lines;
        for (const QString &line : capturedDebug())
            if (line.contains(keys.at(0)) || line.contains(keys.at(1)))
                lines << line;
        // Both keys must share one line; logging them one by one would give 2 here.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).contains(keys.at(1)));

        f.goBack();
        f.flushDeletes();
        QVERIFY(!f.window->currentDialogWidget());
        QVERIFY(f.screen()->isVisible());
    }
};

VETPCR_TEST_MAIN(TestSampleExportDlg)
#include "tst_sampleexportdlg.moc"
