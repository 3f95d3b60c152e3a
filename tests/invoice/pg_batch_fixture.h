// SPDX-License-Identifier: Apache-2.0
// A batch over a company of one customer in one city on the test program's
// PostgreSQL server, printed to a recording report.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "form/progress_window.h"
#include "host/globals.h"
#include "host/tables.h"
#include "invoice/run_state.h"
#include "tests/host/pg_company.h"
#include "tests/invoice/recording_printer.h"

namespace vta::test {

class PgBatchTest : public PgCompanyTest {
protected:
    static constexpr TableId kRelations[] = {TableId::FCT, TableId::FCTI, TableId::IPF, TableId::RET};

    // The customer 800123 of the city 11001, the given rows, and the queue, with the run's tables open.
    void start(const std::string& rows, std::initializer_list<const char*> queue) {
        run("INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.');"
            "INSERT INTO PRO VALUES ('800123', 'Cliente S.A.S.', '7', 'Cra 7', '11001', '604');" +
            rows);
        GLO.CIAUSR = "01";
        GLO.TP_APLICACION = "";
        GLO.QGCIG.clear();
        for (const char* c : queue) GLO.QGCIG.add(c);
        for (TableId t : kRelations) relation(t).open(0);
        opened_ = true;
        st.progress = &progress;
        st.report = &printer;
    }
    void TearDown() override {
        if (opened_)
            for (TableId t : kRelations) relation(t).close(0);
        GLO.QGCIG.clear();
        PgCompanyTest::TearDown();
    }

    RunState st;
    std::uint8_t progress_value = 0;
    ProgressWindow progress{&progress_value};
    RecordingPrinter printer{st, &progress};

private:
    bool opened_ = false;
};

}  // namespace vta::test
