// The files list of a large site in the list grid: filling it, sorting it
// by two columns and painting one screen, on the offscreen platform.
#include "ui/controls/UltimateGrid.h"

#include "platform/ByteText.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 100000;

struct FileRecord {
    std::string Name;
    double Date;
    std::string MimeType;
    std::string Folder;
    std::string Url;
};

// Files as a site run leaves them: pages, pictures and scripts in a few
// dozen folders, fetched over three years.
const std::vector<FileRecord>& Files() {
    static const std::vector<FileRecord> Records = [] {
        std::mt19937 Random(42);
        const char* Types[] = {"text/html", "image/jpeg", "image/png", "text/css",
                               "application/javascript"};
        const char* Extensions[] = {".html", ".jpg", ".png", ".css", ".js"};
        std::vector<FileRecord> Result;
        Result.reserve(Rows);
        for (int I = 0; I < Rows; ++I) {
            const int Kind = static_cast<int>(Random() % 5);
            const std::string Folder = "section" + std::to_string(Random() % 40) + "/";
            std::string Name = (Random() % 2 ? "Page" : "item") + std::to_string(Random() % 50000) +
                               Extensions[Kind];
            Result.push_back({Name, 44000 + (Random() % 100000) / 100.0, Types[Kind], Folder,
                              "https://www.example.com/" + Folder + Name});
        }
        return Result;
    }();
    return Records;
}

// A files grid as the content panel sets it up, filled with Count rows.
std::unique_ptr<TUltimateGrid> MakeGrid(int Count) {
    auto Grid = std::make_unique<TUltimateGrid>();
    Grid->SetOptions(Grid->Options() | goRowSelect | goColSizing | goColMoving);
    Grid->SetColCount(5);
    const char* Titles[] = {"Name", "Date", "Mime type", "Folder", "Remote file"};
    const int Widths[] = {81, 69, 64, 217, 279};
    for (int I = 0; I < 5; ++I) {
        Grid->SetColTitle(I, Titles[I]);
        Grid->SetColWidths(I, Widths[I]);
    }
    Grid->SetColFormat(1, "ddddd");
    Grid->ColumnInfo(0)->Flags = TColumnInfo::HotLink;
    Grid->BeginUpdate();
    Grid->SetDataRowCount(Count);
    for (int I = 0; I < Count; ++I) {
        const FileRecord& File = Files()[static_cast<std::size_t>(I)];
        Grid->Cells(0, I)->SetAsString(File.Name);
        Grid->Cells(1, I)->SetAsDateTime(File.Date);
        Grid->Cells(2, I)->SetAsString(File.MimeType);
        Grid->Cells(3, I)->SetAsString(File.Folder);
        Grid->Cells(4, I)->SetAsString(File.Url);
        Grid->Rows(I)->Tag = I;
    }
    Grid->EndUpdate();
    Grid->resize(1024, 768);
    return Grid;
}

void BM_FillGrid(benchmark::State& State) {
    for (auto _ : State) {
        auto Grid = MakeGrid(static_cast<int>(State.range(0)));
        benchmark::DoNotOptimize(Grid->VisibleRowCount());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_FillGrid)->Arg(Rows)->Unit(benchmark::kMillisecond);

// Sorting by the date column (many rows of one day: the names decide) and
// then by the name column, as two header clicks do.
void BM_SortByTwoColumns(benchmark::State& State) {
    auto Grid = MakeGrid(Rows);
    for (auto _ : State) {
        Grid->SetSortCol(1);
        Grid->SetSortCol(0);
        benchmark::DoNotOptimize(Grid->Store().IndexMap(0));
    }
    State.SetItemsProcessed(State.iterations() * Rows * 2);
}
BENCHMARK(BM_SortByTwoColumns)->Unit(benchmark::kMillisecond);

// The peer: std::sort of the same rows by the same two keys, prepared in
// the same way (texts folded once, dates by their day), with nothing of
// the grid around it.
void BM_StdSortPeer(benchmark::State& State) {
    std::vector<std::string> Names;
    std::vector<double> Days;
    for (const FileRecord& File : Files()) {
        Names.push_back(platform::AsciiLowerCase(File.Name));
        Days.push_back(static_cast<double>(static_cast<long long>(File.Date)));
    }
    std::vector<int> Order(Rows);
    for (auto _ : State) {
        // The grid folds the texts of the sorted column at every sort.
        std::vector<std::string> Folded;
        Folded.reserve(Names.size());
        for (const FileRecord& File : Files()) {
            Folded.push_back(platform::AsciiLowerCase(File.Name));
        }
        const auto ByName = [&](int A, int B) {
            const int Result =
                Folded[static_cast<std::size_t>(A)].compare(Folded[static_cast<std::size_t>(B)]);
            return Result != 0 ? Result < 0 : A < B;
        };
        std::iota(Order.begin(), Order.end(), 0);
        std::sort(Order.begin(), Order.end(), [&](int A, int B) {
            const double DayA = Days[static_cast<std::size_t>(A)];
            const double DayB = Days[static_cast<std::size_t>(B)];
            return DayA != DayB ? DayA < DayB : ByName(A, B);
        });
        std::iota(Order.begin(), Order.end(), 0);
        std::sort(Order.begin(), Order.end(), ByName);
        benchmark::DoNotOptimize(Order.data());
    }
    State.SetItemsProcessed(State.iterations() * Rows * 2);
}
BENCHMARK(BM_StdSortPeer)->Unit(benchmark::kMillisecond);

// One screen of 1024 x 768 painted in the middle of the list; the peer is
// the same screen of a list of 100 rows.
void BM_PaintScreen(benchmark::State& State) {
    auto Grid = MakeGrid(static_cast<int>(State.range(0)));
    Grid->SetTopRow(static_cast<int>(State.range(0)) / 2);
    QImage Screen(Grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        QPainter Painter(&Screen);
        Grid->viewport()->render(&Painter);
    }
}
BENCHMARK(BM_PaintScreen)->Arg(Rows)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
