#!/bin/sh
# Seed corpus of the score server's decoding: valid submissions (one whose scrambled name holds
# a literal escape code), a foreign game number, and a whole request as the game sends it.
set -e
out=$1
printf '%s' 'cNL*!Q!*(yxh*!H!*f*!D!*bi_PZB.lwCSQo(*!P!*Qcg*!E!*8CZpx*!L!*sDMU_pARa*!T!*4EA]:UA*!H!**!B!**!U!*Zh6J*!P!*KLtL=*!I!*' > "$out/valid"
printf '%s' 'cNKA(*!J!*xi*!E!*o_ghfO*!B!*A.Y12[h*!C!*)!Qcg*!E!*8CZpx*!L!*sDMU_pARa*!T!*4*!G!*AJ9U:5*!D!*8*!I!**!P!*9a)cnV*!T!*boOM0jOiUs' > "$out/negative"
printf '%s' 'cNL*!Q!*(yxh*!H!*f*!D!*bi_PZB.*!A!*xxxxxxxxCZpx*!L!*sDMU_pARa*!T!*4B*!G!*J:U8*!H!**!B!**!U!*Zh6JN*!J!*E*!J!*u' > "$out/ambiguous"
printf '%s' 'cNL*!Q!*(yxh*!H!*f*!D!*bi_PZB.lwCSQo(*!P!*Qcg*!E!*8CZpx;sDMU_pARa*!T!*4EA]:UA*!H!**!B!**!U!*Zh6J*!P!*KLtL=*!I!*' > "$out/foreign"
printf 'GET //Scores.php?Game=0514&Score=%s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' 'cNL*!Q!*(yxh*!H!*f*!D!*bi_PZB.lwCSQo(*!P!*Qcg*!E!*8CZpx*!L!*sDMU_pARa*!T!*4EA]:UA*!H!**!B!**!U!*Zh6J*!P!*KLtL=*!I!*' > "$out/request"
