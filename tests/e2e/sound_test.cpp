// What the clock plays, with the real executable under Wine and a real sound
// server: the test bench's private PulseAudio whose only sink is a null sink
// (wine_bench_start_sound), Wine's PulseAudio driver, and this program recording
// the sink's monitor through the system's own capture. The user's sounds are tones
// of their own pitch set in the user's scheme as Windows keeps it, so that each is
// told by its frequency: the reminder 880 Hz, the default notification 660 Hz, the
// "Critical Stop" 440 Hz.
#include "E2eSupport.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace e2e;

constexpr int kRate = 44100;

// A 0.6 s tone at half of full scale, as a WAV file.
void WriteTone(const std::wstring& path, double hertz) {
    const int samples = kRate * 6 / 10;
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    put(36 + samples * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    bytes += "data";
    put(samples * 2, 4);
    for (int i = 0; i < samples; ++i)
        put(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(16384 * std::sin(2 * 3.14159265358979 * hertz * i / kRate))),
            2);
    WriteBytes(path, bytes);
}

// The user's sound for one event of the scheme, put back afterwards.
class SchemeSound {
public:
    explicit SchemeSound(const wchar_t* event)
        : m_key(std::wstring(L"AppEvents\\Schemes\\Apps\\.Default\\") + event + L"\\.Current") {
        wchar_t value[MAX_PATH] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        m_had = RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
                ERROR_SUCCESS;
        m_original = value;
    }
    ~SchemeSound() {
        if (m_had)
            Set(m_original);
        else
            RegDeleteKeyW(HKEY_CURRENT_USER, m_key.c_str());
    }
    SchemeSound(const SchemeSound&) = delete;
    SchemeSound& operator=(const SchemeSound&) = delete;

    // The file Windows plays for the event; empty: none (the "No sounds" scheme).
    void Set(const std::wstring& file) const {
        RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), nullptr, REG_SZ, file.c_str(),
                        static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
    }

private:
    std::wstring m_key, m_original;
    bool m_had = false;
};

// Records what the sound server plays (its default source is the sink's monitor).
class Recorder {
public:
    explicit Recorder(int seconds) : m_samples(static_cast<size_t>(kRate * seconds)) {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
        m_open = waveInOpen(&m_in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
        if (!m_open) return;
        m_header.lpData = reinterpret_cast<LPSTR>(m_samples.data());
        m_header.dwBufferLength = static_cast<DWORD>(m_samples.size() * sizeof(std::int16_t));
        waveInPrepareHeader(m_in, &m_header, sizeof m_header);
        waveInAddBuffer(m_in, &m_header, sizeof m_header);
        waveInStart(m_in);
        // The server's stream takes a moment to start: hear from now on.
        m_live = WaitFor(
            [&] {
                MMTIME position{TIME_SAMPLES, {}};
                return waveInGetPosition(m_in, &position, sizeof position) == MMSYSERR_NOERROR &&
                       position.u.sample > kRate / 20;
            },
            5000);
    }
    ~Recorder() { Stop(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Open() const { return m_live; }
    // Ends the recording and gives what it heard.
    const std::vector<std::int16_t>& Stop() {
        if (m_open) {
            waveInReset(m_in);
            waveInUnprepareHeader(m_in, &m_header, sizeof m_header);
            waveInClose(m_in);
            m_samples.resize(m_header.dwBytesRecorded / sizeof(std::int16_t));
            m_open = false;
        }
        return m_samples;
    }

private:
    std::vector<std::int16_t> m_samples;
    HWAVEIN m_in = nullptr;
    WAVEHDR m_header{};
    bool m_open = false;  // the device
    bool m_live = false;  // and samples coming
};

struct Heard {
    double peak = 0;       // 0 to 1 of full scale
    double seconds = 0;    // from the first loud sample to the last
    double frequency = 0;  // over that stretch, by its zero crossings
};

Heard Listen(const std::vector<std::int16_t>& samples) {
    Heard heard;
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const int level = std::abs(static_cast<int>(samples[i]));
        heard.peak = std::max(heard.peak, level / 32768.0);
        if (level > 1600) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first >= last) return heard;
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
    heard.seconds = static_cast<double>(last - first) / kRate;
    heard.frequency = crossings / heard.seconds;
    return heard;
}

class Sound : public testing::Test {
protected:
    void SetUp() override {
        BeDpiAware();
        Recorder probe(1);
        ASSERT_TRUE(probe.Open()) << "no sound server to record (run with wine_bench_start_sound and the sound prefix)";
        WriteTone(m_tones.Path() + L"reminder.wav", 880);
        WriteTone(m_tones.Path() + L"notify.wav", 660);
        WriteTone(m_tones.Path() + L"stop.wav", 440);
    }
    TempFolder m_tones;
    SchemeSound m_reminder{L"Notification.Reminder"}, m_default{L"Notification.Default"}, m_stop{L"SystemHand"};
};

TEST_F(Sound, TheReminderPlaysTheUsersReminderSoundElseTheDefaultNotificationElseNothing) {
    struct Case {
        const char* what;
        bool reminder, notify;  // the scheme has a sound for them
        double hertz;           // heard; 0 for silence
    };
    const Case cases[] = {
        {"the scheme's reminder sound", true, true, 880},
        {"no reminder sound: the default notification sound", false, true, 660},
        {"neither (the \"No sounds\" scheme): silence", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_reminder.Set(c.reminder ? m_tones.Path() + L"reminder.wav" : L"");
        m_default.Set(c.notify ? m_tones.Path() + L"notify.wav" : L"");
        m_stop.Set(m_tones.Path() + L"stop.wav");
        TempFolder temp;
        App app(temp.Path());
        ASSERT_TRUE(app.MainWindow());
        {
            Recorder startUp(3);
            WaitFor([] { return false; }, 2500);  // the start and two seconds' ticks
            const Heard quiet = Listen(startUp.Stop());
            EXPECT_LT(quiet.peak, 0.01) << "nothing is played at the start or each second";
        }
        Recorder recorder(12);
        HWND box = ShowReminder(app);
        ASSERT_TRUE(box) << "the alarm fires";
        WaitFor([] { return false; }, 1500);  // the tone and the server's lag
        const Heard heard = Listen(recorder.Stop());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        std::printf("%s: peak %.4f, %.2f s at %.0f Hz\n", c.what, heard.peak, heard.seconds, heard.frequency);
        if (c.hertz == 0) {
            EXPECT_LT(heard.peak, 0.01) << "silence";
            continue;
        }
        EXPECT_NEAR(heard.frequency, c.hertz, 25) << "the sound told by its pitch";
        EXPECT_NEAR(heard.peak, 0.5, 0.1) << "at the volume it was made with";
        EXPECT_LT(heard.seconds, 1.0) << "once, not looping";
    }
}

TEST_F(Sound, TheErrorBoxPlaysTheSchemesCriticalStop) {
    m_reminder.Set(m_tones.Path() + L"reminder.wav");
    m_default.Set(m_tones.Path() + L"notify.wav");
    m_stop.Set(m_tones.Path() + L"stop.wav");
    TempFolder temp;
    Recorder recorder(10);
    App app(temp.Path() + L"gone\\");  // the movie's copy cannot be written: the error box
    HWND box = WaitForMessageBox(app.Id());
    ASSERT_TRUE(box) << "the error is reported";
    WaitFor([] { return false; }, 1500);
    const Heard heard = Listen(recorder.Stop());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    std::printf("error box: peak %.4f, %.2f s at %.0f Hz\n", heard.peak, heard.seconds, heard.frequency);
    EXPECT_NEAR(heard.frequency, 440, 25) << "the scheme's Critical Stop";
    EXPECT_NEAR(heard.peak, 0.5, 0.1);
}

}  // namespace
