// SPDX-License-Identifier: Apache-2.0
// A host program of its own: it names the company database and one invoice,
// answers the output device and the preview, calls VTA51 and so prints that
// invoice into a PDF; it tells every failure and exits 1 unless the PDF
// holds the invoice.   Uso: vta51-ejemplo EMPRESA.db CNSFCT SALIDA.pdf
#include <vta51/vta51.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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
    // GLOBALRESPONSE answers 1 also when nothing was printed: the outcome tells.
    const vta::LastRun run = vta::last_run();
    for (const std::string& message : run.messages) std::fprintf(stderr, "%s\n", message.c_str());
    if (run.end != vta::RunEnd::done) {
        std::fprintf(stderr, "La factura %s no se imprimió en %s.\n", argv[2], argv[3]);
        return 1;
    }
    std::printf("Factura %s impresa en %s\n", argv[2], argv[3]);
    return 0;
}
