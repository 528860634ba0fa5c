// Test-only frames for aarch64 whose personality is velk_eh_personality and
// whose language-specific data each test chooses, so that the routine runs
// on real frames: frame(fn, arg[, counter]) calls fn(arg).
//
//   velk_test_cleanup_frame(fn, arg, counter)  cleanup: ++*counter, resume
//   velk_test_catch_frame(fn, arg)             catch (type index 1): returns
//                                              the exception, else null
//   velk_test_filter_frame(fn, arg)            filter (type index -1): same
//   velk_test_no_lsda_frame(fn, arg)           personality, no table
//   velk_test_missing_site_frame(fn, arg)      table without the call's site
//   velk_test_stop_frame(fn, arg)              no personality at all; the
//                                              forced-unwind tests stop here

        .macro  FRAME_BEGIN name
        .text
        .globl  \name
        .hidden \name
        .type   \name, %function
        .p2align 2
\name:
        .cfi_startproc
        .endm

        .macro  FRAME_END name
        .cfi_endproc
        .size   \name, . - \name
        .endm

        // Saves the frame record (and x19, x20) and calls fn(arg) at label
        // \call, ending at \call_end.
        .macro  CALL_BODY call, call_end
        stp     x29, x30, [sp, #-32]!
        .cfi_def_cfa_offset 32
        .cfi_offset x29, -32
        .cfi_offset x30, -24
        mov     x29, sp
        stp     x19, x20, [sp, #16]
        .cfi_offset x19, -16
        .cfi_offset x20, -8
        mov     x19, x2
        mov     x3, x0
        mov     x0, x1
\call:
        blr     x3
\call_end:
        .endm

        .macro  RETURN
        ldp     x19, x20, [sp, #16]
        ldp     x29, x30, [sp], #32
        ret
        .endm

        // A frame that returns null, or the exception at its landing pad.
        .macro  HANDLER_FRAME name, lsda
        FRAME_BEGIN \name
        .cfi_personality 0x9b, .Lpersonality_ref
        .cfi_lsda 0x1b, \lsda
\name\()_begin:
        CALL_BODY \name\()_call, \name\()_call_end
        mov     x0, #0
\name\()_return:
        RETURN
\name\()_pad:
        b       \name\()_return
        FRAME_END \name
        .endm

        // A table with one call site, the body's call, landing at the
        // frame's pad with action record 1 of type index \index.
        .macro  HANDLER_LSDA label, name, index
        .section .gcc_except_table,"a",%progbits
\label:
        .byte   0xff, 0xff, 0x01
        .uleb128 4f - 3f
3:
        .uleb128 \name\()_call - \name\()_begin
        .uleb128 \name\()_call_end - \name\()_call
        .uleb128 \name\()_pad - \name\()_begin
        .uleb128 1
4:
        .sleb128 \index
        .sleb128 0
        .text
        .endm

        HANDLER_FRAME velk_test_catch_frame, .Lcatch_lsda
        HANDLER_LSDA .Lcatch_lsda, velk_test_catch_frame, 1
        HANDLER_FRAME velk_test_filter_frame, .Lfilter_lsda
        HANDLER_LSDA .Lfilter_lsda, velk_test_filter_frame, -1

        FRAME_BEGIN velk_test_cleanup_frame
        .cfi_personality 0x9b, .Lpersonality_ref
        .cfi_lsda 0x1b, .Lcleanup_lsda
.Lcleanup_begin:
        CALL_BODY .Lcleanup_call, .Lcleanup_call_end
        RETURN
.Lcleanup_pad:
        // x19 holds the counter (the third argument).
        ldr     w1, [x19]
        add     w1, w1, #1
        str     w1, [x19]
.Lresume_call:
        bl      _Unwind_Resume
.Lresume_call_end:
        FRAME_END velk_test_cleanup_frame

        // The body's call lands with action entry 0 (a cleanup); the resume
        // call is covered with landing pad 0, so the unwinder passes the
        // frame when it continues from there.
        .section .gcc_except_table,"a",%progbits
.Lcleanup_lsda:
        .byte   0xff, 0xff, 0x01
        .uleb128 2f - 1f
1:
        .uleb128 .Lcleanup_call - .Lcleanup_begin
        .uleb128 .Lcleanup_call_end - .Lcleanup_call
        .uleb128 .Lcleanup_pad - .Lcleanup_begin
        .uleb128 0
        .uleb128 .Lresume_call - .Lcleanup_begin
        .uleb128 .Lresume_call_end - .Lresume_call
        .uleb128 0
        .uleb128 0
2:

        FRAME_BEGIN velk_test_no_lsda_frame
        .cfi_personality 0x9b, .Lpersonality_ref
        CALL_BODY .Lno_lsda_call, .Lno_lsda_call_end
        RETURN
        FRAME_END velk_test_no_lsda_frame

        FRAME_BEGIN velk_test_missing_site_frame
        .cfi_personality 0x9b, .Lpersonality_ref
        .cfi_lsda 0x1b, .Lmissing_lsda
.Lmissing_begin:
        CALL_BODY .Lmissing_call, .Lmissing_call_end
        RETURN
        FRAME_END velk_test_missing_site_frame

        // One record, covering only the instructions before the call.
        .section .gcc_except_table,"a",%progbits
.Lmissing_lsda:
        .byte   0xff, 0xff, 0x01
        .uleb128 2f - 1f
1:
        .uleb128 0
        .uleb128 .Lmissing_call - .Lmissing_begin
        .uleb128 0
        .uleb128 0
2:

        FRAME_BEGIN velk_test_stop_frame
        CALL_BODY .Lstop_call, .Lstop_call_end
        RETURN
        FRAME_END velk_test_stop_frame

        .section .data.rel.ro,"aw",%progbits
        .p2align 3
.Lpersonality_ref:
        .xword  velk_eh_personality

        .section .note.GNU-stack,"",%progbits
