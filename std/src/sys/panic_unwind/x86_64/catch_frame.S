// The frame that catches panics, for x86_64: __velk_try(body, data,
// on_catch) calls body(data) under a catch-all handler of
// velk_eh_personality; a caught exception arrives in rax (DWARF register 0)
// and goes to on_catch(data, exception).

        .text
        .globl  __velk_try
        .type   __velk_try, @function
        .p2align 4
__velk_try:
.Lfunc_begin:
        .cfi_startproc
        .cfi_personality 0x9b, .Lpersonality_ref
        .cfi_lsda 0x1b, .Llsda
        // rbx and r12 keep data and on_catch across the call; the third
        // slot keeps the stack 16-byte aligned at both calls.
        pushq   %rbx
        .cfi_def_cfa_offset 16
        .cfi_offset %rbx, -16
        pushq   %r12
        .cfi_def_cfa_offset 24
        .cfi_offset %r12, -24
        subq    $8, %rsp
        .cfi_def_cfa_offset 32
        movq    %rsi, %rbx
        movq    %rdx, %r12
        movq    %rdi, %rax
        movq    %rsi, %rdi
.Lcall_begin:
        callq   *%rax
.Lcall_end:
        xorl    %eax, %eax
.Lreturn:
        .cfi_remember_state
        addq    $8, %rsp
        .cfi_def_cfa_offset 24
        popq    %r12
        .cfi_def_cfa_offset 16
        popq    %rbx
        .cfi_def_cfa_offset 8
        retq
        .cfi_restore_state
.Llanding_pad:
        movq    %rbx, %rdi
        movq    %rax, %rsi
        callq   *%r12
        movl    $1, %eax
        jmp     .Lreturn
        .cfi_endproc
.Lfunc_end:
        .size   __velk_try, .Lfunc_end - __velk_try

// One call site, the call of body, landing at .Llanding_pad with action
// record 1, whose type index 1 makes it a catch. There is no type table:
// the personality routine catches every exception here and lets the
// payload's owner decide what it was.
        .section .gcc_except_table,"a",@progbits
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

        .section .data.rel.ro,"aw",@progbits
        .p2align 3
.Lpersonality_ref:
        .quad   velk_eh_personality

        .section .note.GNU-stack,"",@progbits
