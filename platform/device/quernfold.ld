/* The console's memory: the application in flash below the loader's sector (0x38000), all
   RAM in the 32 KB main SRAM. RAM from the bottom: data, bss, the screen buffer, the heap,
   and the stack at the top (its first word 0x10008000 is what marks a program image). */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 0x38000
  RAM (rwx)  : ORIGIN = 0x10000000, LENGTH = 0x8000
}

/* Reserved for the stack; the footprint check proves the worst case fits. The boot ROM's
   flash and EEPROM calls use the top 32 bytes of RAM: the stack starts below them. */
__stack_size = 6144;
__rom_reserve = 32;

ENTRY(Reset_Handler)

SECTIONS
{
  .text :
  {
    KEEP(*(.isr_vector))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    . = ALIGN(4);
  } > FLASH

  .ARM.exidx : { *(.ARM.exidx* .gnu.linkonce.armexidx.*) } > FLASH

  .data : ALIGN(4)
  {
    __data_start = .;
    *(.data .data.*)
    . = ALIGN(4);
    __data_end = .;
  } > RAM AT > FLASH
  __data_load = LOADADDR(.data);

  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > RAM

  .screen (NOLOAD) : ALIGN(4)
  {
    __screen_start = .;
    KEEP(*(.screen))
    . = ALIGN(4);
    __screen_end = .;
  } > RAM

  .heap (NOLOAD) : ALIGN(8)
  {
    __heap_start = .;
    . = ORIGIN(RAM) + LENGTH(RAM) - __stack_size;
    __heap_end = .;
  } > RAM

  .stack (NOLOAD) :
  {
    __stack_limit = .;
    . += __stack_size - __rom_reserve;
    __stack_start = .;
    . += __rom_reserve;
    __stack_top = .;
  } > RAM

  ASSERT(__stack_top == 0x10008000, "the stack must start at the top of RAM")
  ASSERT(__heap_end > __heap_start, "no room left for the heap")

  /DISCARD/ : { *(.ARM.attributes.discard) }
}
