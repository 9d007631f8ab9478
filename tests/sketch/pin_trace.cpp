// Runs an Arduino Uno's program in simavr for some simulated milliseconds and prints every
// change of one pin, "CYCLE VALUE" a line, then "end CYCLE": what a test of a sketch's sound
// reads. simavr's own command traces nothing and never ends, hence this.
//   vrandolk_pin_trace FIRMWARE.elf MILLISECONDS [PORT BIT]   (PORT B, BIT 0: the Uno's pin 8)
#include <avr_ioport.h>
#include <sim_avr.h>
#include <sim_elf.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint32_t kUnoClockHz = 16000000;
constexpr const char* kUnoMcu = "atmega328p";

// simavr's errors go to the error stream, its chatter nowhere: the output is the trace's.
void Log(avr_t*, const int level, const char* format, va_list arguments) {
    if (level <= LOG_ERROR) std::vfprintf(stderr, format, arguments);
}

struct Pin {
    const avr_t* avr;
    std::uint32_t value = 0;  // a port's value at reset
};

// The port raises the pin at every write to it, the same value again too: a change is news.
void OnPin(avr_irq_t*, std::uint32_t value, void* param) {
    auto* pin = static_cast<Pin*>(param);
    if (value == pin->value) return;
    pin->value = value;
    std::printf("%llu %u\n", static_cast<unsigned long long>(pin->avr->cycle), value);
}

int Usage() {
    std::fprintf(stderr, "usage: vrandolk_pin_trace FIRMWARE.elf MILLISECONDS [PORT BIT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return Usage();
    const double ms = std::strtod(argv[2], nullptr);
    const char port = argc == 5 ? argv[3][0] : 'B';
    const int bit = argc == 5 ? std::atoi(argv[4]) : 0;
    if (ms <= 0 || port < 'A' || port > 'L' || bit < 0 || bit > 7) return Usage();

    avr_global_logger_set(Log);
    elf_firmware_t firmware{};
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        std::fprintf(stderr, "vrandolk_pin_trace: %s is no AVR program it can read\n", argv[1]);
        return 1;
    }
    avr_t* avr = avr_make_mcu_by_name(firmware.mmcu[0] ? firmware.mmcu : kUnoMcu);
    if (avr == nullptr) return 1;
    avr_init(avr);
    firmware.frequency = kUnoClockHz;
    avr_load_firmware(avr, &firmware);
    Pin pin{avr};
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(port), bit), OnPin, &pin);

    const auto budget = static_cast<avr_cycle_count_t>(ms * kUnoClockHz / 1000);
    int state = cpu_Running;
    while (avr->cycle < budget && state != cpu_Done && state != cpu_Crashed) state = avr_run(avr);
    std::printf("end %llu\n", static_cast<unsigned long long>(avr->cycle));
    avr_terminate(avr);
    return state == cpu_Crashed ? 1 : 0;
}
