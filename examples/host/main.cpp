// A host program of its own: it names the company database and one invoice,
// answers the output device and the preview, calls VTA51 and so prints that
// invoice into a PDF.   Uso: vta51-ejemplo EMPRESA.db CNSFCT SALIDA.pdf
#include <vta51/vta51.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Uso: %s EMPRESA.db CNSFCT SALIDA.pdf\n", argv[0]);
        return 1;
    }
    vta::HostSetup& host = vta::host_setup();
    host.database = argv[1];
    host.device.print_file = argv[3];  // the pages go into this PDF ...
    host.preview_answer = 1;           // ... when the preview answers "print"

    // The right asked for is the account's that runs the program.
    const passwd* account = getpwuid(geteuid());
    if (!account) {
        std::fprintf(stderr, "El sistema no da nombre a esta cuenta.\n");
        return 1;
    }
    vta::GLO.CIAUSR = "01";
    vta::KRX.USUARIO = account->pw_name;
    vta::KRX.APLICACION = "VTA";
    vta::GLO.QGCIG.add(argv[2]);

    VTA51();
    if (vta::GLOBALRESPONSE != 1) {
        std::fprintf(stderr, "La impresión no se completó.\n");
        return 2;
    }
    std::printf("Factura %s impresa en %s\n", argv[2], argv[3]);
    return 0;
}
