// Switches the page language and keeps the document's direction and language attribute in step with it.
import { Combobox, Group, InputBase, Text, useCombobox, useDirection } from '@mantine/core';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { languageOptions } from '../i18n/languageOptions';

const entries = Object.entries(languageOptions);

export function LanguagePicker() {
  const { i18n } = useTranslation();
  const { setDirection } = useDirection();
  const language = i18n.language;
  const combobox = useCombobox({ onDropdownClose: () => combobox.resetSelectedOption() });

  useEffect(() => {
    // The provider writes the document element's dir attribute as well.
    setDirection(i18n.dir(language));
    document.documentElement.lang = language;
  }, [i18n, language, setDirection]);

  const current = entries.find(([code]) => code === language)?.[1];

  return (
    <Combobox
      store={combobox}
      width={200}
      position="bottom"
      onOptionSubmit={(code) => {
        void i18n.changeLanguage(code).then(() => combobox.closeDropdown());
      }}
    >
      <Combobox.Target targetType="button">
        <InputBase
          component="button"
          type="button"
          pointer
          // The toolkit's pointer flag follows the theme's cursor type, which stays "default".
          styles={{ input: { cursor: 'pointer' } }}
          w={72}
          rightSection={<Combobox.Chevron />}
          rightSectionPointerEvents="none"
          onClick={() => combobox.toggleDropdown()}
        >
          {/* Only a default language outside the four options can get here; its code stands in for a flag. */}
          {current ? current.icon : <Text size="sm">{language}</Text>}
        </InputBase>
      </Combobox.Target>
      <Combobox.Dropdown>
        <Combobox.Options>
          {entries.map(([code, option]) => (
            <Combobox.Option value={code} key={code} active={code === language}>
              <Group gap="xs" wrap="nowrap">
                {option.icon}
                <Text size="sm">{option.longForm}</Text>
              </Group>
            </Combobox.Option>
          ))}
        </Combobox.Options>
      </Combobox.Dropdown>
    </Combobox>
  );
}
