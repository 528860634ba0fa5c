// The frame that catches panics, for aarch64: __velk_try(body, data,
// on_catch) calls body(data) under a catch-all handler of
// velk_eh_personality; a caught exception arrives in x0 and goes to
// on_catch(data, exception).

        .text
        .globl  __velk_try
        .type   __velk_try, %function
        .p2align 2
__velk_try:
.Lfunc_begin:
        .cfi_startproc
        .cfi_personality 0x9b, .Lpersonality_ref
        .cfi_lsda 0x1b, .Llsda
        // x19 and x20 keep data and on_catch across the call.
        stp     x29, x30, [sp, #-32]!
        .cfi_def_cfa_offset 32
        .cfi_offset x29, -32
        .cfi_offset x30, -24
        mov     x29, sp
        stp     x19, x20, [sp, #16]
        .cfi_offset x19, -16
        .cfi_offset x20, -8
        mov     x19, x1
        mov     x20, x2
        mov     x3, x0
        mov     x0, x1
.Lcall_begin:
        blr     x3
.Lcall_end:
        mov     w0, #0
.Lreturn:
        .cfi_remember_state
        ldp     x19, x20, [sp, #16]
        .cfi_restore x19
        .cfi_restore x20
        ldp     x29, x30, [sp], #32
        .cfi_restore x29
        .cfi_restore x30
        .cfi_def_cfa_offset 0
        ret
        .cfi_restore_state
.Llanding_pad:
        mov     x1, x0
        mov     x0, x19
        blr     x20
        mov     w0, #1
        b       .Lreturn
        .cfi_endproc
.Lfunc_end:
        .size   __velk_try, .Lfunc_end - __velk_try

// One call site, the call of body, landing at .Llanding_pad with action
// record 1, whose type index 1 makes it a catch. There is no type table:
// the personality routine catches every exception here and lets the
// payload's owner decide what it was.
        .section .gcc_except_table,"a",%progbits
        .p2align 2
.Llsda:
        .byte   0xff                    // landing pads from the function start
        .byte   0xff                    // no type table
        .byte   0x01                    // call sites in uleb128
        .uleb128 .Lcall_sites_end - .Lcall_sites
.Lcall_sites:
        .uleb128 .Lcall_begin - .Lfunc_begin
        .uleb128 .Lcall_end - .Lcall_begin
        .uleb128 .Llanding_pad - .Lfunc_begin
        .uleb128 1
.Lcall_sites_end:
        .sleb128 1                      // type index: a catch
        .sleb128 0                      // no next action record

        .section .data.rel.ro,"aw",%progbits
        .p2align 3
.Lpersonality_ref:
        .xword  velk_eh_personality

        .section .note.GNU-stack,"",%progbits
