/*
 * Forwards the engine's calls to the current machine, looked up afresh every time, so no state is
 * held here. A machine must be current for any of them: ProgramRun makes it so when built and
 * clears it when destroyed.
 */
#include "pc/pc.h"

#include "pc/bios/bios.h"
#include "pc/machine.h"

using vpc::Machine;

std::uint8_t port_in(std::uint16_t port) { return Machine::current()->in(port); }
void port_out(std::uint16_t port, std::uint8_t value) { Machine::current()->out(port, value); }
Isr get_vector(std::uint8_t n) { return Machine::current()->vector(n); }
void set_vector(std::uint8_t n, Isr isr) { Machine::current()->set_vector(n, isr); }
void call_chained(Isr isr) { Machine::current()->call_chained(isr); }
bool interrupts_disable() { return Machine::current()->disable_interrupts(); }
void interrupts_restore(bool enabled) { Machine::current()->restore_interrupts(enabled); }
void interrupts_enable() { Machine::current()->restore_interrupts(true); }
void cpu_idle() { Machine::current()->idle(); }
// Points into the machine's own storage, so it must not be kept past that machine's life.
std::uint8_t* vga_window() { return Machine::current()->vga.window.data(); }
std::uint8_t* bios_data_area() { return Machine::current()->bios_data.data(); }
void bios_set_video_mode(std::uint16_t ax) { vpc::bios_video_set_mode(*Machine::current(), ax); }
void mouse_interrupt(vpc::MouseRegs& regs) { Machine::current()->mouse.call(regs); }
