# An independent SipHash-c-d written from the published algorithm, used to
# derive the SipHash-1-3 values in siphash_test.cpp. It checks itself against
# the SipHash-2-4 reference vectors, compares its zero-key SipHash-1-3 with
# the interpreter's own string hash (run with PYTHONHASHSEED=0, where that
# hash is SipHash-1-3 with a zero key), and prints the values the tests use.
#
#     PYTHONHASHSEED=0 python3 siphash_reference.py
import struct, sys
M=(1<<64)-1
def rotl(x,b): return ((x<<b)|(x>>(64-b)))&M
def siphash(k0,k1,c,d,data):
    v0=k0^0x736f6d6570736575; v1=k1^0x646f72616e646f6d; v2=k0^0x6c7967656e657261; v3=k1^0x7465646279746573
    def rnd():
        nonlocal v0,v1,v2,v3
        v0=(v0+v1)&M; v1=rotl(v1,13); v1^=v0; v0=rotl(v0,32)
        v2=(v2+v3)&M; v3=rotl(v3,16); v3^=v2
        v0=(v0+v3)&M; v3=rotl(v3,21); v3^=v0
        v2=(v2+v1)&M; v1=rotl(v1,17); v1^=v2; v2=rotl(v2,32)
    n=len(data); full=n-n%8
    for i in range(0,full,8):
        m=struct.unpack('<Q',data[i:i+8])[0]; v3^=m
        for _ in range(c): rnd()
        v0^=m
    last=int.from_bytes(data[full:],'little')|((n&0xff)<<56)
    v3^=last
    for _ in range(c): rnd()
    v0^=last; v2^=0xff
    for _ in range(d): rnd()
    return (v0^v1^v2^v3)&M
key=bytes(range(16)); k0,k1=struct.unpack('<QQ',key)
assert siphash(k0,k1,2,4,b'')==0x726fdb47dd0e0e31
assert siphash(k0,k1,2,4,bytes(range(15)))==0xa129ca6149be45e5
print("SipHash-2-4 reference vectors agree")
print("SipHash-1-3, key 00..0f, message 00..n-1:")
for n in [0,1,7,8,9,15,16,63]:
    print(n, hex(siphash(k0,k1,1,3,bytes(range(n)))))
assert sys.hash_info.algorithm == "siphash13"
print("SipHash-1-3, zero key:")
for msg in [b'a', b'abc', bytes(range(7)), bytes(range(8)), bytes(range(9)), bytes(range(63))]:
    ours=siphash(0,0,1,3,msg)
    signed=ours-(1<<64) if ours>=1<<63 else ours
    if signed==-1: signed=-2
    assert hash(msg) == signed, msg
    print(msg.hex(), hex(ours))
names="golden_cleanup_session_empty golden_deliver golden_deliver_no_target golden_list_empty golden_session_resume_empty golden_setup golden_stop_all golden_stop_nonexistent golden_unknown_cmd".split()
b=struct.pack('<Q',len(names))
for nm in names: b+=struct.pack('<Q',2)+nm.encode()+b'\xff'+struct.pack('<Q',0)
dg=siphash(0,0,1,3,b); print("digest",dg)
print("step0", siphash(0,0,1,3,struct.pack('<QQ',0,dg)))
