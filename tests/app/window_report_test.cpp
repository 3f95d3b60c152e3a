// SPDX-License-Identifier: Apache-2.0
// What the command's box tells the person at the screen about a run, read
// from the run's outcome as the closing line is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/summary.h"

namespace vta {
namespace {

// Checks the box text and details that window_report makes of a run, and that it gives no box when
// there is nothing to tell. This helper builds an outcome with one page per invoice; the tests
// then set the fields that make a run fail, fall short or end early. One overload takes the
// outcome with the user and the application, and optionally the command's own messages; the other
// takes just the message of a refused run. Texts are mostly compared whole, so a changed word or
// blank line shows up here.
RunOutcome printed(int invoices) {
    RunOutcome o;
    o.invoices_printed = invoices;
    o.pages_composed = invoices;
    return o;
}

TEST(WindowReport, TellsWhatFailedAndWhatWasProducedOrNothingWhenAllWasProduced) {
    struct Case {
        std::string name;
        RunOutcome outcome;
        std::optional<std::string> text;  // nullopt: no box
    };
    RunOutcome all = printed(2);
    all.print_asked = true;
    all.printed = PrintTarget{false, "Oficina", ""};

    // Printing is asked for but no target is set, so the closing line says "No se imprimió nada.";
    // the outcomes that leave print_asked false and export nothing say that the preview did not
    // ask to print.
    RunOutcome no_printer = printed(3);
    no_printer.print_asked = true;
    no_printer.output_errors.push_back(Error{"No hay una impresora predeterminada.", {}});

    RunOutcome one_missing = printed(1);
    one_missing.unprinted.push_back({"99", Unprinted::not_found});

    RunOutcome two_left_out = printed(1);
    two_left_out.unprinted.push_back({"3", Unprinted::customer_missing});
    // The error's first letter goes to lower case after the colon: "El valor" is expected as "el
    // valor". The failed read below keeps its capital.
    two_left_out.unprinted.push_back({"7", Unprinted::data_fault, Error{"El valor «x» de la columna FCT.FECHA no es una fecha.", {}}});

    RunOutcome read_failed = printed(1);
    read_failed.fail("4", Error{"No se pudo leer la tabla FCTI.", {}});

    RunOutcome export_failed = printed(1);
    // Both paths are the same and the count is 1, so the text names the file once.
    export_failed.exported = {"/tmp/fac001.wmf", "/tmp/fac001.wmf", 1};
    export_failed.output_errors.push_back(Error{"No se pudo escribir la lista /tmp/fac.wkr.", {}});

    // Copied from an outcome that does get a box, so the signal alone accounts for its absence.
    RunOutcome interrupted = read_failed;
    interrupted.interrupted_by = 15;

    RunOutcome cancelled;
    cancelled.stopped = Stop::device_dialog_not_completed;

    RunOutcome refused;
    refused.stopped = Stop::right_refused;

    const Case cases[] = {
        {"all printed", all, std::nullopt},
        {"none selected: the module said so itself", printed(0), std::nullopt},
        {"the person cancelled the output dialog", cancelled, std::nullopt},
        {"a signal stopped the run: nobody waits for a box", interrupted, std::nullopt},
        {"the right refused", refused,
         "El usuario tester no tiene derecho al proceso VTA51 de la aplicación VTA.\n\nNo se imprimió nada."},
        {"no printer", no_printer,
         "La impresión terminó, pero su salida falló.\n\nNo hay una impresora predeterminada.\n\n"
         "Facturas compuestas: 3; páginas: 3. No se imprimió nada."},
        {"one invoice missing", one_missing,
         "Una factura no se imprimió.\n\nNo existe la factura 99.\n\nFacturas compuestas: 1; sin imprimir: 1; páginas: 1."
         " No se imprimió (la vista previa no pidió imprimir)."},
        {"two left out", two_left_out,
         "Algunas facturas no se imprimieron.\n\nLa factura 3 no se imprimió: tercero no encontrado.\n"
         "La factura 7 no se imprimió: el valor «x» de la columna FCT.FECHA no es una fecha.\n\n"
         "Facturas compuestas: 1; sin imprimir: 2; páginas: 1. No se imprimió (la vista previa no pidió imprimir)."},
        {"a read failed", read_failed,
         "La impresión falló.\n\nLa impresión se detuvo en la factura 4: No se pudo leer la tabla FCTI.\n\n"
         "La impresión falló: facturas compuestas: 1; páginas: 1. No se exportó ni se imprimió nada."},
        {"the export's list failed", export_failed,
         "La impresión terminó, pero su salida falló.\n\nNo se pudo escribir la lista /tmp/fac.wkr.\n\n"
         "Facturas compuestas: 1; páginas: 1. Páginas exportadas: /tmp/fac001.wmf, sin lista. Salida incompleta."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WindowReport> report = window_report(c.outcome, "tester", "VTA");
        // Stops the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(report.has_value(), c.text.has_value());
        if (!report) continue;
        EXPECT_EQ(report->text, *c.text);
        // No row has more than ten messages, so the text holds them all and the details stay
        // empty.
        EXPECT_EQ(report->details, "");
    }
}

TEST(WindowReport, ALongListShowsItsFirstTenAndKeepsEveryOneInTheDetails) {
    RunOutcome o = printed(5);
    std::string all;
    // Invoices 101 to 112: the tenth shown is 110, which leaves 111 and 112 for "y 2 más".
    for (int n = 1; n <= 12; ++n) {
        o.unprinted.push_back({std::to_string(100 + n), Unprinted::not_found});
        // The line break goes before each message but the first, so the expected details end
        // without one.
        all += (n > 1 ? "\n" : "") + ("No existe la factura " + std::to_string(100 + n) + ".");
    }
    const std::optional<WindowReport> report = window_report(o, "tester", "VTA");
    ASSERT_TRUE(report);
    EXPECT_NE(report->text.find("No existe la factura 110.\n… y 2 más (vea los detalles).\n\n"), std::string::npos)
        << report->text;
    EXPECT_EQ(report->text.find("factura 111"), std::string::npos);
    EXPECT_EQ(report->details, all);
}

TEST(WindowReport, WhatTheCommandSaidAfterTheRunIsToldWithTheRunsFailures) {
    RunOutcome o = printed(2);
    o.print_asked = true;
    o.printed = PrintTarget{true, "/tmp/f.pdf", ""};
    // The same outcome gives no box by itself; the one below comes from the added message alone.
    EXPECT_FALSE(window_report(o, "tester", "VTA"));
    const std::optional<WindowReport> report = window_report(o, "tester", "VTA", {"No se pudo escribir el paquete 1."});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text,
              "La impresión terminó, pero su salida falló.\n\nNo se pudo escribir el paquete 1.\n\n"
              "Facturas compuestas: 2; páginas: 2. Impreso en el archivo /tmp/f.pdf.");
}

TEST(WindowReport, ARefusedRunSaysNothingWasPrinted) {
    // This overload returns a plain WindowReport, not an optional: a refused run has a box every
    // time.
    const WindowReport r = window_report(std::string("No existe la base de datos: /tmp/x.db."));
    EXPECT_EQ(r.text, "No existe la base de datos: /tmp/x.db.\n\nNo se imprimió nada.");
    EXPECT_EQ(r.details, "");
}

}  // namespace
}  // namespace vta
