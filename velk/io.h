// Byte streams: the Read, Write and BufRead protocols, the standard streams,
// buffered readers and writers, in-memory cursors, pipes, copying, and the
// I/O error that every operation returns.
//
//   velk::String line;
//   VELK_TRY(velk::std::io::stdin().read_line(line));  // newline kept
//   velk::std::io::BufWriter out(velk::std::io::stdout());
//   VELK_TRY(velk::std::io::write_fmt<"{} bytes\n">(out, line.len()));
//   VELK_TRY(out.flush());
//
// Every operation that can fail returns `velk::std::io::Result<T>`, whose
// error carries an ErrorKind and, for an operating-system failure, its error
// number; `VELK_TRY` returns it from the calling function. Standard output
// is line-buffered and flushed at exit; standard error is unbuffered.
#pragma once

#include "std/src/io/buffered/bufreader.h"
#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/buffered/linewriter.h"
#include "std/src/io/copy.h"
#include "std/src/io/cursor.h"
#include "std/src/io/error.h"
#include "std/src/io/impls.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/is_terminal.h"
#include "std/src/io/pipe.h"
#include "std/src/io/protocols.h"
#include "std/src/io/stdio/stdio.h"
#include "std/src/io/util.h"
