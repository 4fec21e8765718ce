#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// The options every soak driver takes: "--kills N", "--dir D", "--seed S", plus any integer options of its own
// (given with their defaults in `extra`, e.g. {"--rekey-every", 4}). Unknown options are ignored.
struct SoakOptions
{
    int kills;
    QString dir;
    quint64 seed = QRandomGenerator::system()->generate64();
    QList<QPair<QString, int>> extra;

    SoakOptions(const QStringList &args, int defaultKills, QList<QPair<QString, int>> own = {})
        : kills(defaultKills), extra(std::move(own))
    {
        for (int i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--kills"))
                kills = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--dir"))
                dir = args[i + 1];
            else if (args[i] == QLatin1String("--seed"))
                seed = args[i + 1].toULongLong();
            for (auto &option : extra)
                if (args[i] == option.first)
                    option.second = args[i + 1].toInt();
        }
    }

    int value(const QString &name) const
    {
        for (const auto &option : extra)
            if (option.first == name)
                return option.second;
        return 0;
    }
};
