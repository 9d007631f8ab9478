// Standard MIDI Files built byte by byte, for the tests of the MIDI reader and the importer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace exporter::smf {

// Builds MIDI files from nested strings: Bytes and Quantity make the raw pieces, At puts a delta
// time before an event, and the named helpers build channel and meta events on these. A track is
// such events joined in order, and Smf wraps each one in a chunk behind the header. Events carry
// their status byte in full, and values are not range-checked, so a test can also build odd files.
inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int byte : bytes) out += static_cast<char>(byte);
    return out;
}

// Seven bits a byte, highest first, with the top bit set on all but the last: 480 is 0x83 0x60.
// Zero still gives one byte.
inline std::string Quantity(std::uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

// An event `delta` ticks after the one before it.
inline std::string At(std::uint32_t delta, std::initializer_list<int> bytes) {
    return Quantity(delta) + Bytes(bytes);
}
inline std::string On(std::uint32_t delta, int key, int channel = 0) {
    return At(delta, {0x90 | channel, key, 100});
}
inline std::string Off(std::uint32_t delta, int key, int channel = 0) {
    return At(delta, {0x80 | channel, key, 64});
}
inline std::string Meta(std::uint32_t delta, int type, const std::string& data) {
    return Quantity(delta) + Bytes({0xFF, type}) +
           Quantity(static_cast<std::uint32_t>(data.size())) + data;
}
inline std::string Name(const std::string& name) { return Meta(0, 0x03, name); }
// Three bytes, highest first: 500000 is 07 A1 20. Anything above 24 bits is cut off by the cast in
// Bytes.
inline std::string Tempo(std::uint32_t delta, std::uint32_t microseconds_per_quarter) {
    const std::uint32_t us = microseconds_per_quarter;
    return Meta(delta, 0x51, Bytes({int(us >> 16), int(us >> 8 & 0xFF), int(us & 0xFF)}));
}
inline std::string EndOfTrack(std::uint32_t delta) { return Meta(delta, 0x2F, ""); }
// A 14-bit value sent low seven bits first, so the centre, 8192, is 0x00 0x40.
inline std::string Bend(std::uint32_t delta, int value, int channel = 0) {
    return At(delta, {0xE0 | channel, value & 0x7F, value >> 7});
}
// The bend range, RPN 0, then no parameter selected.
inline std::string BendRange(int semitones, int cents) {
    return At(0, {0xB0, 101, 0}) + At(0, {0xB0, 100, 0}) + At(0, {0xB0, 6, semitones}) +
           At(0, {0xB0, 38, cents}) + At(0, {0xB0, 101, 127}) + At(0, {0xB0, 100, 127});
}

inline std::string BigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}
// The type has to be four characters long, and the length written counts the data alone, without
// these eight bytes.
inline std::string Chunk(const std::string& type, const std::string& data) {
    return type + BigEndian(static_cast<std::uint32_t>(data.size()), 4) + data;
}
inline std::string Header(int format, int tracks, int division) {
    return Chunk("MThd", BigEndian(format, 2) + BigEndian(tracks, 2) + BigEndian(division, 2));
}
// A file of these track chunks, each ended with its end of track.
inline std::string Smf(const std::vector<std::string>& tracks, int division = 480, int format = 1) {
    // The end of track is added below, so tracks are passed in without one.
    std::string file = Header(format, static_cast<int>(tracks.size()), division);
    for (const std::string& track : tracks) file += Chunk("MTrk", track + EndOfTrack(0));
    return file;
}
// The high byte is the frame rate as a negative number, which sets the top bit: 25 frames of 40
// ticks is 0xE728.
inline int Smpte(int frames, int ticks_per_frame) { return (256 - frames) << 8 | ticks_per_frame; }

}  // namespace exporter::smf
