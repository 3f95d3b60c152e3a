// SPDX-License-Identifier: Apache-2.0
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
//     const vta::LastRun run = vta::last_run();  // what it produced, and why not (outcome.h)
//     for (const std::string& m : run.messages) std::fprintf(stderr, "%s\n", m.c_str());
//     if (run.end != vta::RunEnd::done) return 1;
//
// GLOBALRESPONSE alone only tells whether the run got past its output dialog
// (1) or stopped early (2): a run that printed nothing, or whose PDF could
// not be written, still answers 1. Only the outcome tells.
//
// Texts are Windows-1252 bytes. Link with vta51::vta51 (CMake) or
// `pkg-config --libs vta51`.
#pragma once

#include <vta51/messages.h>
#include <vta51/outcome.h>

#include <vta51/host/globals.h>
#include <vta51/host/host_setup.h>

extern "C" void VTA51(void);
