// What the engine sees of the PC it runs on: ports, interrupt vectors and
// flag, the busy-wait step, the video window, the BIOS data area and the
// BIOS video service. Every call goes to the current machine.
#pragma once
#include <cstdint>

namespace vpc {
using Isr = void (*)();
struct MouseRegs;
}

using Isr = vpc::Isr;

std::uint8_t port_in(std::uint16_t port);  // costs machine time; a safe point
void port_out(std::uint16_t port, std::uint8_t value);
Isr get_vector(std::uint8_t n);            // DOS 35h
void set_vector(std::uint8_t n, Isr isr);  // DOS 25h
void call_chained(Isr isr);                // pushf; call far
bool interrupts_disable();                 // cli; returns the previous flag
void interrupts_restore(bool enabled);     // popf
void interrupts_enable();                  // sti
void cpu_idle();                           // inside every busy wait
std::uint8_t* vga_window();                // segment A000h, 65536 bytes
std::uint8_t* bios_data_area();            // segment 0040h
void bios_set_video_mode(std::uint16_t ax);  // interrupt 10h, function 0
void mouse_interrupt(vpc::MouseRegs& regs);  // interrupt 33h
