// SPDX-License-Identifier: Apache-2.0
// The table records as the module reads them, at the byte offsets of the
// host's record layouts. One buffer of each exists per thread.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/base/date.h"
#include "platform/base/text.h"

namespace vta {

struct FctRecord {
    CString<64> CNSFCT;
    CString<21> IDTERCERO;
    CString<17> N_FACTURA;
    char unused_102[17];
    TableDate F_FACTURA;
    TableDate F_VENCE;
    char unused_127[321];
    CString<12001> OBSERVACIONES;
    CString<6> CIUDAD;
    CString<4001> CONCEPTO;
    // Of electronic invoices, after the host's layout; a table without the
    // columns leaves them empty.
    CString<9> H_FACTURA;  // issue time HH:MM:SS
    CString<97> CUFE;      // as the electronic-invoicing provider computed it
    // The payment terms, later still; without them the form's own text stands.
    CString<41> FORMA_PAGO;
    CString<41> MEDIO_PAGO;
};
static_assert(offsetof(FctRecord, CNSFCT) == 0);
static_assert(offsetof(FctRecord, IDTERCERO) == 64);
static_assert(offsetof(FctRecord, N_FACTURA) == 85);
static_assert(offsetof(FctRecord, F_FACTURA) == 119);
static_assert(offsetof(FctRecord, F_VENCE) == 123);
static_assert(offsetof(FctRecord, OBSERVACIONES) == 448);
static_assert(offsetof(FctRecord, CIUDAD) == 12449);
static_assert(offsetof(FctRecord, CONCEPTO) == 12455);
static_assert(offsetof(FctRecord, H_FACTURA) == 16456);
static_assert(offsetof(FctRecord, CUFE) == 16465);
static_assert(offsetof(FctRecord, FORMA_PAGO) == 16562);
static_assert(offsetof(FctRecord, MEDIO_PAGO) == 16603);

struct FctiRecord {
    CString<43> CNSFCT;
    CString<39> CODIGO;
    Real VALOR;
    char unused_90[8];
    CString<244> NATURALEZA;
    Real TASA;
    CString<447> CPTORETEN;
    CString<11> OMITIR;
};
static_assert(offsetof(FctiRecord, CODIGO) == 43);
static_assert(offsetof(FctiRecord, VALOR) == 82);
static_assert(offsetof(FctiRecord, NATURALEZA) == 98);
static_assert(offsetof(FctiRecord, TASA) == 342);
static_assert(offsetof(FctiRecord, CPTORETEN) == 350);
static_assert(offsetof(FctiRecord, OMITIR) == 797);

struct IpfRecord {
    CString<21> CIAUSR;
    CString<31> CODIGO;
    CString<61> DESCRIPCION;
    CString<2> TIPO;
    CString<33> NATURALEZA;
    CString<11> CLASE;
};
static_assert(offsetof(IpfRecord, CIAUSR) == 0);
static_assert(offsetof(IpfRecord, CODIGO) == 21);
static_assert(offsetof(IpfRecord, DESCRIPCION) == 52);
static_assert(offsetof(IpfRecord, TIPO) == 113);
static_assert(offsetof(IpfRecord, NATURALEZA) == 115);
static_assert(offsetof(IpfRecord, CLASE) == 148);

struct ProRecord {
    char unused_0[4];
    CString<21> IDTERCERO;
    CString<201> RAZONSOCIAL;
    char unused_226[21];
    CString<48> DV;
    CString<161> DIRECCION;
    char unused_456[12];
    CString<6> CIUDAD;
    CString<36> TELEFONOS;
};
static_assert(offsetof(ProRecord, IDTERCERO) == 4);
static_assert(offsetof(ProRecord, RAZONSOCIAL) == 25);
static_assert(offsetof(ProRecord, DV) == 247);
static_assert(offsetof(ProRecord, DIRECCION) == 295);
static_assert(offsetof(ProRecord, CIUDAD) == 468);
static_assert(offsetof(ProRecord, TELEFONOS) == 474);

struct CiuRecord {
    CString<6> CODIGO;
    char unused_6[3];
    CString<161> NOMBRE;
};
static_assert(offsetof(CiuRecord, CODIGO) == 0);
static_assert(offsetof(CiuRecord, NOMBRE) == 9);

struct RetRecord {
    CString<5> CPTORETEN;
    CString<256> DESCRIPCION;
};
static_assert(offsetof(RetRecord, DESCRIPCION) == 5);

// Clearing a record empties every text and zeroes every number and date.
template <class Record>
void clear_record(Record& r) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
}

// The calling thread's record buffers.
extern thread_local FctRecord FCT;
extern thread_local FctiRecord FCTI;
extern thread_local IpfRecord IPF;
extern thread_local ProRecord PRO;
extern thread_local CiuRecord CIU;
extern thread_local RetRecord RET;

}  // namespace vta
