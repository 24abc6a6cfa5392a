#pragma once

// What every benchmark shares: the synthetic shop, made once per run in a temporary file, and the
// report of each case's time against its raw-SQL baseline.
//
// Sizes: 100,000 products and 1,000,000 orders unless VAZURIR_BENCH_PRODUCTS and
// VAZURIR_BENCH_ORDERS ask for others (smaller for a quick run).

#include "dataset_builder.h"
#include "services/database/database_service.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace bench {

inline int sizeFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

struct Shop {
    DatasetBuilder::Size size;
    QString path;
};

// The shop's database, opened through DatabaseService (so with the program's own open hook) and
// filled once.
inline const Shop& shop() {
    static std::unique_ptr<QTemporaryDir> folder;
    static Shop made;
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        made.size.products = sizeFromEnvironment("VAZURIR_BENCH_PRODUCTS", 100000);
        made.size.orders = sizeFromEnvironment("VAZURIR_BENCH_ORDERS", 1000000);
        made.path = folder->filePath(QStringLiteral("vazurir.db"));
        DatabaseService::instance().setDatabasePath(made.path);
        QElapsedTimer timer;
        timer.start();
        DatasetBuilder(DatabaseService::instance().database()).build(made.size);
        std::printf("Dataset: %d products, %d orders in %s (%.1f s)\n", made.size.products, made.size.orders,
                    qPrintable(made.path), static_cast<double>(timer.elapsed()) / 1000.0);
    }
    return made;
}

// Prints every case as usual, then for each "<case>/store" with a "<case>/raw" beside it the ratio
// of their times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                _times[QString::fromStdString(run.benchmark_name())] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\n%-34s %14s %14s %8s\n", "case", "store", "raw SQL", "ratio");
        for (auto it = _times.cbegin(); it != _times.cend(); ++it) {
            if (!it.key().endsWith(QLatin1String("/store"))) {
                continue;
            }
            const QString name = it.key().chopped(6);
            const auto raw = _times.constFind(name + QStringLiteral("/raw"));
            if (raw == _times.cend() || raw.value() <= 0) {
                continue;
            }
            std::printf("%-34s %14.1f %14.1f %7.2fx\n", qPrintable(name), it.value(), raw.value(),
                        it.value() / raw.value());
        }
        std::printf("(times in the unit of the table above; ratio = store / raw SQL)\n");
    }

private:
    QMap<QString, double> _times;
};

// The main of every benchmark executable. Benchmarks that draw (fonts, PDF pages) ask for a GUI
// application, on the offscreen platform unless another is chosen.
inline int run(int argc, char** argv, bool drawing = false) {
    std::unique_ptr<QCoreApplication> app;
    if (drawing) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    benchmark::Initialize(&argc, argv);
    shop();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    DatabaseService::instance().closeDatabase();
    return 0;
}

} // namespace bench
