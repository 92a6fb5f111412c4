// The allocator set-up of the programs that write PDF: a 10 MiB buffer (what
// Qt's PDF writer takes and frees for every page) freed and taken again must
// come back from the heap, not be unmapped and faulted in page by page.
#include "AlocadorPdf.h"
#include "Principal.h"

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>

namespace {

long faltasDePagina() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Called through a volatile pointer so the compiler keeps every allocation.
void* (*volatile aloca)(size_t) = std::malloc;

} // namespace

class TesteAlocadorPdf : public QObject {
    Q_OBJECT
private slots:
    void bufferDePaginaVoltaDoHeap() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("o alocador do AddressSanitizer substitui o da glibc");
#endif
        preparaAlocadorParaPdf();
        constexpr size_t kTamanho = 10 * 1024 * 1024;
        constexpr long kPaginas = kTamanho / 4096;
        auto ciclo = [&] {
            const size_t mapeados = mallinfo2().hblkhd; // blocks mapped apart from the heap
            char* p = static_cast<char*>(aloca(kTamanho));
            QVERIFY(p);
            std::memset(p, 1, kTamanho);
            QCOMPARE_LT(mallinfo2().hblkhd, mapeados + kTamanho);
            std::free(p);
        };
        ciclo(); // the first one grows the heap
        const long antes = faltasDePagina();
        for (int i = 0; i < 4; ++i)
            ciclo();
        // With glibc's defaults each cycle faults in every page again (2560
        // each time); from the heap, almost none.
        QCOMPARE_LT(faltasDePagina() - antes, kPaginas / 4);
    }
};

RAVELO_TEST_MAIN(TesteAlocadorPdf)
#include "tst_alocador_pdf.moc"
