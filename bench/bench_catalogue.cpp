// Line catalogue at scale: parsing a 10,000-line reply and decoding every server address.
#include "backend/obscure.h"
#include "service/linelist.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

using namespace voltari;

namespace {

QString catalogueText(int lines)
{
    QString text;
    // Reserves about 90 characters per line so appending does not keep reallocating.
    text.reserve(lines * 90);
    for (int i = 0; i < lines; ++i) {
        if (i % 500 == 0)
            text += QStringLiteral("[区域 %1]\r\n").arg(i / 500);
        const QString address = QStringLiteral("127.0.%1.%2").arg(i / 250 % 250).arg(i % 250 + 1);
        text += QStringLiteral("线路-%1=%2,%3%,%4,1\r\n")
                    .arg(i)
                    .arg(backend::LayeredEncodeB(address))
                    .arg(i % 100)
                    .arg(i % 2);
    }
    return text;
}

void BM_ParseCatalogue10k(benchmark::State &state)
{
    const QString text = catalogueText(10000);
    for (auto _ : state) {
        const IniDocument doc = IniDocument::parse(text);
        benchmark::DoNotOptimize(doc.sections().size());
    }
    // size() counts UTF-16 units, so the factor of 2 turns it into bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_ParseCatalogue10k)->Unit(benchmark::kMillisecond);

void BM_DecodeAddresses10k(benchmark::State &state)
{
    QStringList scrambled;
    for (int i = 0; i < 10000; ++i)
        scrambled.append(backend::LayeredEncodeB(QStringLiteral("127.0.%1.%2").arg(i / 250 % 250).arg(i % 250 + 1)));
    // Checked once, before timing: the first address (i = 0) must decode back to 127.0.0.1.
    if (LayeredDecodeB(scrambled.first()) != QStringLiteral("127.0.0.1"))
        state.SkipWithError("encoder and decoder disagree");
    for (auto _ : state) {
        for (const QString &s : scrambled)
            benchmark::DoNotOptimize(LayeredDecodeB(s));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * scrambled.size());
}
BENCHMARK(BM_DecodeAddresses10k)->Unit(benchmark::kMillisecond);

void BM_LoadAndSplitRecords10k(benchmark::State &state)
{
    const QString text = catalogueText(10000);
    // Each iteration times the parse plus a lookup and record split for every line. The gap to
    // BM_ParseCatalogue10k is the cost of the lookups and splits.
    for (auto _ : state) {
        const IniDocument doc = IniDocument::parse(text);
        for (const QString &area : doc.sections())
            for (const QString &line : doc.keys(area))
                benchmark::DoNotOptimize(SplitLineRecord(doc.value(area, line)).serverAddress());
    }
}
BENCHMARK(BM_LoadAndSplitRecords10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
