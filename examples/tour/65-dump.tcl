puts "== hex dump and checksums"
show {foreach line [hexdump "Hello, zoVormel!\n\x00\xff"] {puts "|$line|"}}
show {llength [hexdump [string repeat x 100]]}
show {checksum 123456789}
show {format %04X [checksum 123456789]}
show {checksum -size 32 123456789}
show {format %08X [expr {[checksum -size 32 123456789] & 0xFFFFFFFF}]}
show {expr {([checksum -size 32 "some data"] & 0xFFFFFFFF) == [zlib crc32 "some data"]}}
show {checksum -size 64 abc}
