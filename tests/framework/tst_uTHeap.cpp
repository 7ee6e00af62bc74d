// The allocator keeps a large buffer that is freed and taken again (a PDF page's) in the heap,
// where giving it back to the system and faulting it in again cost more than the page itself.
#include "uTHeap.h"

#include <QTest>
#include <cstring>
#include <malloc.h>

class tst_uTHeap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void largeBufferStaysInTheHeap()
    {
        ConfigureHeap();
        constexpr size_t kBuffer = 10 * 1024 * 1024;
        for (int round = 0; round < 3; ++round) {
            const struct mallinfo2 before = mallinfo2();
            char *in = static_cast<char *>(malloc(kBuffer));
            char *out = static_cast<char *>(malloc(kBuffer));
            QVERIFY(in && out);
            std::memset(in, round, kBuffer);
            std::memset(out, round, kBuffer);
            // Not mapped apart from the heap, which a page-sized unmap would give back at once.
            QCOMPARE(mallinfo2().hblkhd, before.hblkhd);
            free(out);
            free(in);
            // Both buffers stay in the heap for the next page.
            QVERIFY2(mallinfo2().arena >= 2 * kBuffer, qPrintable(QString::number(mallinfo2().arena)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_uTHeap)
#include "tst_uTHeap.moc"
