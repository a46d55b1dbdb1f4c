// Ogg Vorbis writer.
#include "OggVorbis.h"

#include <vorbis/vorbisenc.h>

#include <fstream>
#include <stdexcept>

#include "Synth.h"

namespace assetgen {

namespace {

class Encoder {
public:
    Encoder(float quality) {
        vorbis_info_init(&vi_);
        // Sets up a stereo VBR encoder at kRate and throws if libvorbis rejects the quality.
        if (vorbis_encode_init_vbr(&vi_, 2, kRate, quality) != 0) throw std::runtime_error("vorbis encoder set-up failed");
        vorbis_comment_init(&vc_);
        vorbis_comment_add_tag(&vc_, "TITLE", "Mountain");
        vorbis_analysis_init(&vd_, &vi_);
        vorbis_block_init(&vd_, &vb_);
        // The serial number is fixed, so the output bytes repeat from run to run.
        ogg_stream_init(&os_, 0x4f52564e);
    }
    ~Encoder() {
        ogg_stream_clear(&os_);
        vorbis_block_clear(&vb_);
        vorbis_dsp_clear(&vd_);
        vorbis_comment_clear(&vc_);
        vorbis_info_clear(&vi_);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    void Encode(const std::vector<float>& samples, std::ofstream& out) {
        ogg_packet header, comments, code;
        // The three header packets go into the stream and are flushed, so they finish on their own
        // pages before any audio page.
        vorbis_analysis_headerout(&vd_, &vc_, &header, &comments, &code);
        ogg_stream_packetin(&os_, &header);
        ogg_stream_packetin(&os_, &comments);
        ogg_stream_packetin(&os_, &code);
        while (ogg_stream_flush(&os_, &og_)) Write(out);

        const long chunk = 4096;
        // The samples are interleaved, so frames is half their count. They are fed in blocks of up
        // to 4096 frames and split into the two channel buffers.
        long frames = long(samples.size() / 2);
        for (long pos = 0; pos < frames; pos += chunk) {
            long n = std::min(chunk, frames - pos);
            float** buf = vorbis_analysis_buffer(&vd_, int(n));
            for (long i = 0; i < n; ++i) {
                buf[0][i] = samples[size_t(pos + i) * 2];
                buf[1][i] = samples[size_t(pos + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd_, int(n));
            Drain(out);
        }
        // Writing zero frames marks the end of the stream. The final Drain then sees eofflag and
        // flushes the last partial page.
        vorbis_analysis_wrote(&vd_, 0);
        Drain(out);
    }

private:
    void Drain(std::ofstream& out) {
        // Each finished block is analysed and passed through bitrate management, and its packets
        // are queued. pageout emits only pages that are full.
        while (vorbis_analysis_blockout(&vd_, &vb_) == 1) {
            vorbis_analysis(&vb_, nullptr);
            vorbis_bitrate_addblock(&vb_);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd_, &op)) {
                ogg_stream_packetin(&os_, &op);
                while (ogg_stream_pageout(&os_, &og_)) Write(out);
            }
        }
        if (vd_.eofflag)
            while (ogg_stream_flush(&os_, &og_)) Write(out);
    }
    void Write(std::ofstream& out) {
        out.write(reinterpret_cast<const char*>(og_.header), og_.header_len);
        out.write(reinterpret_cast<const char*>(og_.body), og_.body_len);
    }

    vorbis_info vi_{};
    vorbis_comment vc_{};
    vorbis_dsp_state vd_{};
    vorbis_block vb_{};
    ogg_stream_state os_{};
    ogg_page og_{};
};

}  // namespace

void WriteOggVorbis(const std::filesystem::path& path, const std::vector<float>& samples, float quality) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    Encoder enc(quality);
    enc.Encode(samples, out);
    // The stream state is checked only after encoding, so a file that could not be opened or
    // written is reported here.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace assetgen
