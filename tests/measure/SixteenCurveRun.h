#pragma once

// One run of eight wells, each of a dual panel, made as the measurement screen makes it and fed its forty cycles of
// readings as the engine sends them, with no screen: its sixteen rows are analysed, stored and uploaded as every
// run's are.

#include "core/CommandEventTypes.h"
#include "datastore/SampleInfoModel.h"
#include "instrument/Instrument.h"
#include "measure/CurveAnalysis.h"
#include "measure/CurveCorrection.h"
#include "measure/Run.h"
#include "platform/Paths.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <cmath>

// How many of the run's rows it stored, by its own report (-1 when it made none). The keys of the rows it uploaded
// (what reaches the lab server) are added to *uploaded when given.
inline int runOfSixteen(const QString &sampleId, QStringList *uploaded = nullptr)
{
    QList<SampleInfoModel *> records;
    for (int i = 0; i < Run::Curves; ++i) {
        records << new SampleInfoModel;
        records.last()->initModel();
        records.last()->m_sampleId = sampleId;
        records.last()->m_panelType = PanelTypeChannel[0][0];
    }
    int stored = 0;
    int made = -1;
    {
        QDir().mkpath(Paths::app(QStringLiteral("Rawdata")));
        Run run(PCR_ARG_DNA, records, *Instrument::instance());
        QObject::connect(&run, &Run::sendCmd, [uploaded](int cmd, const QVariant &value) {
            if (cmd != Cmd_singleSampleUpload)
                return;
            auto *row = value.value<SampleInfoModel *>();
            if (uploaded)
                *uploaded << row->m_key;
            delete row;
        });
        QObject::connect(&run, &Run::rowStored, [&stored](const CurveRow &, bool ok) { stored += ok ? 1 : 0; });
        QObject::connect(&run, &Run::rowsStored, [&made](const QList<CurveRow> &rows, const QStringList &) {
            made = int(rows.size());
        });
        for (int cycle = 0; cycle < CurveCorrection::Cycles; ++cycle) {
            CycleReadings readings;
            readings.cycle = cycle + 1;
            // Half the curves rise, each at a Ct of its own, the others stay flat.
            for (int k = 0; k < Run::Curves; ++k)
                readings.values[k] = k % 2 ? 300 + k : 400 + int(3000 / (1 + std::exp(-(cycle + 1 - 16 - k) / 1.5)));
            run.takeReadings(readings);
        }
    }
    qDeleteAll(records);
    return made == Run::Curves ? stored : -1;
}
