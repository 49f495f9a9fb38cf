// The line list reply: the catalogue, its record strings and the rows of every area.

#include "fuzzcheck.h"

#include "lines/linerows.h"
#include "service/linelist.h"
#include "shell/pas_comm.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace voltari;
    const auto catalogue = LoadLineCatalogue(fuzz::text(data, size));
    FUZZ_CHECK(Session().LineCatalogue == catalogue);

    for (const QString &area : catalogue->sections()) {
        const QStringList keys = catalogue->keys(area);
        for (int languageCode = 1; languageCode <= 3; ++languageCode) {
            const AreaRows areaRows = BuildAreaRows(*catalogue, area, QString(), languageCode);
            // Rows follow the catalogue: lines with a record, in order, each with the
            // address, rate and kind of its record; an unreadable L2TP flag ends the area.
            qsizetype next = 0;
            for (const ps &row : areaRows.rows) {
                while (next < keys.size() && catalogue->value(area, keys[next]).isEmpty())
                    ++next;
                FUZZ_CHECK(next < keys.size() && row.name == keys[next]);
                const LineRecord record = SplitLineRecord(catalogue->value(area, keys[next]));
                FUZZ_CHECK(row.ip == LayeredDecodeB(record.scrambledAddress));
                FUZZ_CHECK(row.onlinerate == record.onlineRate);
                FUZZ_CHECK(row.marknum == record.markNumber);
                FUZZ_CHECK(row.delay == QStringView(kDelayNotMeasured));
                int flag = 0;
                FUZZ_CHECK(ReadDecimalInt(record.l2tpFlag, &flag));
                FUZZ_CHECK(row.l2tpstatus == L2tpStatusText(flag, languageCode));
                FUZZ_CHECK(record.supportsL2tp() == (flag == 1));
                ++next;
            }
            if (areaRows.error.isEmpty()) {
                while (next < keys.size() && catalogue->value(area, keys[next]).isEmpty())
                    ++next;
                FUZZ_CHECK(next == keys.size());
            }
        }
        // A search keeps only the names that contain it.
        if (!keys.isEmpty()) {
            const QString search = keys.first().left(2);
            for (const ps &row : BuildAreaRows(*catalogue, area, search, 2).rows)
                FUZZ_CHECK(row.name.contains(search));
        }
    }
    return 0;
}
