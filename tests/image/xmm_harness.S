// lenvra_call_with_xmm(fn, arg, in, out): loads xmm6-xmm15 from in (160
// bytes), calls fn(arg) and stores xmm6-xmm15 to out, keeping its own
// caller's registers. The win64 calling convention makes xmm6-xmm15
// callee-saved, so a called function must give them back unchanged.
    .text
    .globl lenvra_call_with_xmm
lenvra_call_with_xmm:
    pushq %rbx
    pushq %rsi
    pushq %rdi
    subq $192, %rsp              // 32 bytes of shadow space, 160 for the caller's xmm6-xmm15
    movdqu %xmm6, 32(%rsp)
    movdqu %xmm7, 48(%rsp)
    movdqu %xmm8, 64(%rsp)
    movdqu %xmm9, 80(%rsp)
    movdqu %xmm10, 96(%rsp)
    movdqu %xmm11, 112(%rsp)
    movdqu %xmm12, 128(%rsp)
    movdqu %xmm13, 144(%rsp)
    movdqu %xmm14, 160(%rsp)
    movdqu %xmm15, 176(%rsp)
    movq %rcx, %rbx
    movq %r9, %rsi
    movdqu 0(%r8), %xmm6
    movdqu 16(%r8), %xmm7
    movdqu 32(%r8), %xmm8
    movdqu 48(%r8), %xmm9
    movdqu 64(%r8), %xmm10
    movdqu 80(%r8), %xmm11
    movdqu 96(%r8), %xmm12
    movdqu 112(%r8), %xmm13
    movdqu 128(%r8), %xmm14
    movdqu 144(%r8), %xmm15
    movq %rdx, %rcx
    call *%rbx
    movdqu %xmm6, 0(%rsi)
    movdqu %xmm7, 16(%rsi)
    movdqu %xmm8, 32(%rsi)
    movdqu %xmm9, 48(%rsi)
    movdqu %xmm10, 64(%rsi)
    movdqu %xmm11, 80(%rsi)
    movdqu %xmm12, 96(%rsi)
    movdqu %xmm13, 112(%rsi)
    movdqu %xmm14, 128(%rsi)
    movdqu %xmm15, 144(%rsi)
    movdqu 32(%rsp), %xmm6
    movdqu 48(%rsp), %xmm7
    movdqu 64(%rsp), %xmm8
    movdqu 80(%rsp), %xmm9
    movdqu 96(%rsp), %xmm10
    movdqu 112(%rsp), %xmm11
    movdqu 128(%rsp), %xmm12
    movdqu 144(%rsp), %xmm13
    movdqu 160(%rsp), %xmm14
    movdqu 176(%rsp), %xmm15
    addq $192, %rsp
    popq %rdi
    popq %rsi
    popq %rbx
    ret
