#include "core/device/tables/ovdevicefiles.h"

#include <QByteArray>
#include <QDate>

#include <iterator>

namespace {

using namespace OvDeviceFileKind;

constexpr device_file_desc fileTable[] = {
    {6, Firmware, "Firmware", "ZL-S: Signal Factor"},
    {10, Firmware, "Firmware", "ZU: Calibration,    ZL: 3D-Coil X"},
    {11, Firmware, "Firmware", "ZU: ZF-Calibration, ZL: 3D-Coil Y)"},
    {12, Firmware, "Firmware", "ZL: 3D-Coil Z"},
    {13, Firmware, "Firmware", "ZL: 3D MF-Sensor X"},
    {14, Firmware, "Firmware", "ZL: 3D MF-Sensor Y"},
    {15, Firmware, "Firmware", "ZL: 3D MF-Sensor Z"},
    {16, Firmware, "Firmware", "ZL: 3D EF-Sensor"},
    {17, Firmware, "Firmware", "ZL: Analog Input"},
    {18, Firmware, "Firmware", "ZU: AF-Map with Preamp ON,  ZL: Calibration Broadband Detector"},
    {19, Firmware, "Firmware", "ZU: AF-Map with Preamp OFF"},
    {20, Firmware, "Firmware", "ZU: Calibration Broadband Detector"},
    {21, Firmware, "Firmware", "ZL: Correction Data 3D Earth Field Sensor"},
    {25, Firmware, "Firmware", "Attenuator"},
    {28, Firmware, "Firmware", "ZU: AGC Linear Correction"},
    {29, Firmware, "Firmware", "ZU: Noise Calibration"},
    {30, Firmware, "Firmware", "Device Information"},
    {31, Firmware, "Firmware", "ZU: Calibration Date, ZL: 3D-Coil Calibration Date"},
    {32, Firmware, "Firmware", "ZL: Calibration Date EF-Sensor"},
    {33, Firmware, "Firmware", "ZL: Calibration Date 3D Earth Field Sensor"},
    {38, Firmware, "Firmware", "Firmware Update History"},
    {40, Firmware, "Firmware", "Filesystem Index"},
    {43, Firmware, "Firmware", "Temporary Data"},
    {100, Program, "Keypad", "Key 0"},
    {101, Program, "Keypad", "Key 1"},
    {102, Program, "Keypad", "Key 2"},
    {103, Program, "Keypad", "Key 3"},
    {104, Program, "Keypad", "Key 4"},
    {105, Program, "Keypad", "Key 5"},
    {106, Program, "Keypad", "Key 6"},
    {107, Program, "Keypad", "Key 7"},
    {108, Program, "Keypad", "Key 8"},
    {109, Program, "Keypad", "Key 9"},
    {110, Program, "Keypad", "Dot"},
    {111, Program, "Keypad", "Shift"},
    {120, Program, "Navigation", "Up"},
    {121, Program, "Navigation", "Down"},
    {122, Program, "Navigation", "Left"},
    {123, Program, "Navigation", "Right"},
    {130, Program, "Navigation", "Clear"},
    {131, Program, "Navigation", "Enter"},
    {150, Program, "Special", "Scan-Program"},
    {170, Program, "Special", "DECT-Scan"},
    {200, Program, "Special", "Logger-Program"},
    {1000, LoggerData, "Special", "Logger-Data"},
};

} // namespace

const device_file_desc *lookup_file_desc(unsigned int id)
{
    for (const device_file_desc &row : fileTable) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

const device_file_desc *get_vorantix_filedesc(int index)
{
    return index >= 0 && index < int(std::size(fileTable)) ? &fileTable[index] : nullptr;
}

QDate OvDeviceFile::calibrationDateFrom(const QByteArray &contents)
{
    // Four bytes of two decimal digits each.
    enum { Month, Day, Year, Century, Size };
    constexpr int EarliestYear = 2000;
    if (contents.size() != Size)
        return {};

    const auto number = [&contents](int position) {
        const auto digits = quint8(contents.at(position));
        return (digits >> 4) * 10 + (digits & 0xF);
    };
    const QDate date(number(Century) * 100 + number(Year), number(Month), number(Day));
    return date.year() >= EarliestYear ? date : QDate();
}
