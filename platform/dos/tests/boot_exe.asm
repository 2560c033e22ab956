; A boot sector that runs the DOS program stored after it, without DOS, for
; tests in QEMU and Bochs: it reads the MZ file (from the second sector on)
; with the BIOS's extended disk read, builds a PSP below the load segment,
; and serves the two DOS calls the program makes. INT 21h AH=40h writes to
; the debug console (port E9h). AH=4Ch ends the run through QEMU's
; isa-debug-exit device (port F4h), so QEMU's exit status is 2 x return code
; + 1; where that port does nothing (Bochs), the return code goes to the
; debug console as "boot: exit code NN" and "Shutdown" to port 8900h ends
; the emulator. Any other DOS call, a file we cannot load or a failed read is
; reported on the debug console and ends QEMU with status 255.
;
;   nasm -f bin boot_exe.asm -o boot_exe.bin
;   cat boot_exe.bin BBSAD.EXE > disk.img (padded to whole sectors)

        bits    16
        org     0x7C00

psp_segment     equ 0x1000
load_segment    equ psp_segment + 0x10      ; the PSP is 256 bytes
debug_console   equ 0xE9
debug_exit      equ 0xF4
sectors_per_read equ 64                     ; 32 KiB, well inside any segment

start:
        cli
        xor     ax, ax
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, 0x7C00
        sti
        cld
        mov     [boot_drive], dl

        ; The header: the first sector after this one, to 0:0600h.
        mov     word [packet.count], 1
        mov     word [packet.offset], 0x0600
        mov     word [packet.segment], 0
        call    read_sectors
        cmp     word [0x0600], 'MZ'
        jne     not_loadable
        cmp     word [0x0606], 0            ; relocations: ours has none
        jne     not_loadable

        ; The whole file, so that its load module starts at load_segment:0.
        mov     ax, [0x0604]                ; pages of 512 bytes, the last one partial
        mov     [sectors_left], ax
        mov     ax, load_segment
        sub     ax, [0x0608]                ; header paragraphs
        mov     word [packet.offset], 0
        mov     [packet.segment], ax
.read:  mov     ax, [sectors_left]
        test    ax, ax
        jz      .loaded
        cmp     ax, sectors_per_read
        jbe     .count
        mov     ax, sectors_per_read
.count: mov     [packet.count], ax
        sub     [sectors_left], ax
        call    read_sectors
        mov     ax, [packet.count]
        add     word [packet.lba], ax
        shl     ax, 5                       ; 32 paragraphs a sector
        add     [packet.segment], ax
        jmp     .read

.loaded:
        ; The PSP: INT 20h at 0, the top of memory at 2, an empty command tail.
        mov     ax, psp_segment
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 128
        rep     stosw
        mov     word [es:0x00], 0x20CD
        int     0x12                        ; KiB of conventional memory
        mov     cl, 6
        shl     ax, cl
        mov     [es:0x02], ax
        mov     byte [es:0x81], 0x0D

        mov     word [0x21 * 4], dos_services
        mov     word [0x21 * 4 + 2], 0

        ; CS:IP and SS:SP from the header, relative to the load segment.
        mov     ax, [0x0616]
        add     ax, load_segment
        mov     [entry.segment], ax
        mov     ax, [0x0614]
        mov     [entry.offset], ax
        mov     bx, [0x0610]
        mov     ax, [0x060E]
        add     ax, load_segment
        cli
        mov     ss, ax
        mov     sp, bx
        sti
        mov     ax, psp_segment
        mov     es, ax
        mov     ds, ax
        jmp     far [cs:entry]

read_sectors:
        mov     si, packet
        mov     ah, 0x42
        mov     dl, [boot_drive]
        int     0x13
        jc      read_failed
        ret

; INT 21h. DS:DX, CX and BX are the program's; only AH=40h and AH=4Ch exist.
dos_services:
        cmp     ah, 0x40
        je      .write
        cmp     ah, 0x4C
        je      .terminate
        push    cs
        pop     ds
        mov     si, unserved_call
        call    report
        mov     al, ah
        call    report_hex
        jmp     fail

.write: push    si
        push    cx
        mov     si, dx
.next:  jcxz    .written
        lodsb
        out     debug_console, al
        loop    .next
.written:
        pop     cx
        pop     si
        mov     ax, cx                      ; every byte written
        clc
        retf    2                           ; keep the carry, drop the caller's flags

.terminate:
        out     debug_exit, al              ; QEMU ends here
        push    ax
        push    cs
        pop     ds
        mov     si, exit_code
        call    report
        pop     ax
        call    report_hex
        mov     si, shutdown
        mov     dx, 0x8900
.shut:  lodsb
        out     dx, al
        test    al, al
        jnz     .shut
        jmp     halt

not_loadable:
        mov     si, bad_file
        jmp     report_and_fail
read_failed:
        mov     si, bad_read
report_and_fail:
        call    report
fail:   mov     al, 0x7F                    ; QEMU exits with 255
        out     debug_exit, al
halt:   cli
        hlt
        jmp     halt

; The zero-terminated text at DS:SI to the debug console.
report: lodsb
        test    al, al
        jz      .done
        out     debug_console, al
        jmp     report
.done:  ret

; AL as two hex digits and a line end.
report_hex:
        push    ax
        shr     al, 4
        call    .digit
        pop     ax
        and     al, 15
        call    .digit
        mov     al, 10
        out     debug_console, al
        ret
.digit: add     al, '0'
        cmp     al, '9'
        jbe     .out
        add     al, 'A' - '9' - 1
.out:   out     debug_console, al
        ret

unserved_call:  db "boot: unserved INT 21h AH=", 0
bad_file:       db "boot: no MZ file without relocations", 10, 0
bad_read:       db "boot: disk read failed", 10, 0
exit_code:      db "boot: exit code ", 0
shutdown:       db "Shutdown", 0

boot_drive:     db 0
sectors_left:   dw 0
entry:
.offset:        dw 0
.segment:       dw 0
packet:                                     ; for INT 13h AH=42h
                db 16, 0
.count:         dw 0
.offset:        dw 0
.segment:       dw 0
.lba:           dq 1

        times 510 - ($ - $$) db 0
        dw      0xAA55
