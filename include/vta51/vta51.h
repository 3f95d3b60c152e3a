// What a host program needs to print sales invoices with the module: it fills
// the host's globals (company, selected invoices, user, application) and its
// answers (company database, output device, preview), then calls VTA51.
//
//     vta::host_setup().database = "empresa.db";
//     vta::host_setup().device.destino = "MetaFile";
//     vta::host_setup().device.tmpfile = "out/factura";
//     vta::GLO.CIAUSR = "01";
//     vta::KRX.USUARIO = "admin";
//     vta::KRX.APLICACION = "VTA";
//     vta::GLO.QGCIG.add("25");
//     VTA51();
//     // vta::GLOBALRESPONSE: 1 when the run went through, 2 when it stopped early.
//
// Texts are Windows-1252 bytes. Link with vta51::vta51 (CMake) or
// `pkg-config --libs vta51`.
#pragma once

#include "host/globals.h"
#include "host/host_setup.h"

extern "C" void VTA51(void);
